#include "platform/transfer/address_policy.h"

#include "platform/base/failure.h"
#include "platform/transfer/curl_url.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

QString urlPart(CURLU *url, CURLUPart part, unsigned int flags = 0)
{
    return QString::fromUtf8(curlUrlPart(url, part, flags));
}

// libcurl reads a folder as an empty document and waits forever on a pipe that nobody writes.
void checkLocalFile(const QString &path)
{
    const QFileInfo file(path);
    if (file.isDir())
        throw Failure(QStringLiteral("%1 is a folder, not a document").arg(path));
    if (file.exists() && !file.isFile())
        throw Failure(QStringLiteral("%1 is not a regular file").arg(path));
}

// The typed address up to its path: "scheme://user@host:port", which goes out as typed.
QStringView headOf(QStringView typed)
{
    const qsizetype scheme = typed.indexOf(u"://");
    qsizetype end = scheme < 0 ? 0 : scheme + 3;
    while (end < typed.size() && !QStringView(u"/?#").contains(typed.at(end)))
        ++end;
    return typed.first(end);
}

// The host as libcurl finds it in the head: after the first '@', up to the port.
QStringView hostOf(QStringView head)
{
    const qsizetype scheme = head.indexOf(u"://");
    QStringView host = scheme < 0 ? head : head.sliced(scheme + 3);
    const qsizetype userInfoEnd = host.indexOf(u'@');
    if (userInfoEnd >= 0)
        host = host.sliced(userInfoEnd + 1);
    const qsizetype end = host.startsWith(u'[') ? host.indexOf(u']') + 1 : host.indexOf(u':');
    return end > 0 ? host.first(end) : host;
}

bool mayStandInHostName(char32_t c)
{
    if (c < 0x80)
        return QChar::isLetterOrNumber(c) || c == u'-' || c == u'.' || c == u'_';
    // Beyond ASCII, the resolver's IDN conversion judges letters, marks, numbers and symbols;
    // invisible and unassigned characters are never part of a name. The two joiners are, in
    // some scripts.
    if (c == 0x200c || c == 0x200d)
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return !QChar::isNonCharacter(c);
    }
}

// An IPv6 literal in brackets, with a zone such as "%25eth0".
bool mayStandInAddressLiteral(char32_t c)
{
    return c < 0x80 &&
           (QChar::isLetterOrNumber(c) || QStringView(u"[]:.%-_~").contains(QChar(char16_t(c))));
}

QString characterName(char32_t c)
{
    const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    if (!QChar::isPrint(c) || QChar::isSpace(c))
        return code;
    return QStringLiteral("\"%1\" (%2)").arg(QString::fromUcs4(&c, 1), code);
}

// The typed address must be the one libcurl reads: it stops at a NUL and sends a host's other
// characters on to the resolver.
void checkHead(QStringView head)
{
    const QStringView host = hostOf(head);
    const bool literal = host.startsWith(u'[');
    for (qsizetype i = 0; i < host.size(); ++i) {
        char32_t c = host.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < host.size() && host.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(host.at(i), host.at(i + 1));
            ++i;
        }
        if (literal ? !mayStandInAddressLiteral(c) : !mayStandInHostName(c))
            throw Failure(QStringLiteral("The address is not a valid URL (the host name holds "
                                         "%1, which no host name may hold)")
                              .arg(characterName(c)));
    }
    for (const QChar c : head)
        if (c.category() == QChar::Other_Control)
            throw Failure(QStringLiteral("The address is not a valid URL (it holds the control "
                                         "character %1)")
                              .arg(characterName(c.unicode())));
}

// Browsers write a host beyond ASCII in its ASCII form by UTS #46 before looking it up; done
// here, the conversion does not depend on the C library's locale, as libcurl's does.
QString asciiHead(QStringView head)
{
    const QStringView host = hostOf(head);
    const bool ascii =
        std::all_of(host.begin(), host.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii || host.startsWith(u'['))
        return head.toString();
    const QByteArray ace = QUrl::toAce(host.toString(), QUrl::IgnoreIDNWhitelist);
    if (ace.isEmpty())
        throw Failure(QStringLiteral("The address is not a valid URL (the host name %1 has no "
                                     "ASCII form)")
                          .arg(host));
    const qsizetype at = host.data() - head.data();
    return head.first(at)
        .toString()
        .append(QLatin1String(ace))
        .append(head.sliced(at + host.size()));
}

} // namespace

bool isServedScheme(const QString &scheme)
{
    return QString::fromLatin1(servedSchemes).split(u',').contains(scheme);
}

UrlParts parseUrl(const QByteArray &address)
{
    UrlParts parts;
    const CurlUrl url = parsedCurlUrl(address, parts.error);
    if (parts.error != CURLUE_OK)
        return parts;
    parts.valid = true;
    parts.scheme = urlPart(url.get(), CURLUPART_SCHEME).toLower();
    // Described in the Unicode form that people type.
    parts.host = urlPart(url.get(), CURLUPART_HOST);
    if (parts.host.contains(QLatin1String("xn--"), Qt::CaseInsensitive))
        parts.host = QUrl::fromAce(parts.host.toLatin1(), QUrl::IgnoreIDNWhitelist);
    parts.port = urlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    parts.path = urlPart(url.get(), CURLUPART_PATH, CURLU_URLDECODE);
    return parts;
}

// People type and paste spaces and non-ASCII letters, which libcurl refuses in a URL. Those
// are percent-encoded after the host, the host goes in its ASCII form, and nothing else is
// touched: existing escapes and reserved characters go out as typed.
QByteArray wireAddress(const QString &url)
{
    const QString typed = url.trimmed();
    const QStringView head = headOf(typed);
    QByteArray wire = asciiHead(head).toUtf8();
    const QByteArray rest = QStringView(typed).sliced(head.size()).toUtf8();
    for (const char c : rest) {
        const auto byte = static_cast<uchar>(c);
        if (byte <= 0x20 || byte >= 0x7f)
            wire += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
        else
            wire += char(byte);
    }
    return wire;
}

QByteArray checkedAddress(const QString &url)
{
    checkHead(headOf(url.trimmed()));
    const QByteArray address = wireAddress(url);
    const UrlParts parts = parseUrl(address);
    if (!parts.valid)
        throw Failure(QStringLiteral("The address is not a valid URL (%1)")
                          .arg(QString::fromUtf8(curl_url_strerror(parts.error))));
    if (!isServedScheme(parts.scheme))
        throw Failure(QStringLiteral("Unsupported URL scheme \"%1\"").arg(parts.scheme));
    if (parts.scheme == QLatin1String("file"))
        checkLocalFile(parts.path);
    return address;
}
