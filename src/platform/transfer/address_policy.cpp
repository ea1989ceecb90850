#include "platform/transfer/address_policy.h"

#include "platform/base/failure.h"

#include <QFileInfo>

#include <memory>
#include <new>

namespace {

struct UrlCleanup {
    void operator()(CURLU *url) const { curl_url_cleanup(url); }
};

QString urlPart(CURLU *url, CURLUPart part, unsigned int flags = 0)
{
    char *text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK)
        return {};
    const QString value = QString::fromUtf8(text);
    curl_free(text);
    return value;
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

} // namespace

bool isServedScheme(const QString &scheme)
{
    return QString::fromLatin1(servedSchemes).split(u',').contains(scheme);
}

UrlParts parseUrl(const QByteArray &address)
{
    UrlParts parts;
    const std::unique_ptr<CURLU, UrlCleanup> url(curl_url());
    if (!url)
        throw std::bad_alloc();
    parts.error = curl_url_set(url.get(), CURLUPART_URL, address.constData(),
                               CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME);
    if (parts.error != CURLUE_OK)
        return parts;
    parts.valid = true;
    parts.scheme = urlPart(url.get(), CURLUPART_SCHEME).toLower();
    parts.host = urlPart(url.get(), CURLUPART_HOST);
    parts.port = urlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    parts.path = urlPart(url.get(), CURLUPART_PATH, CURLU_URLDECODE);
    return parts;
}

// People type and paste spaces and non-ASCII letters, which libcurl refuses in a URL. Those
// are percent-encoded after the host (which libcurl turns into its IDN form itself), and
// nothing else is touched: existing escapes and reserved characters go out as typed.
QByteArray wireAddress(const QString &url)
{
    const QByteArray typed = url.trimmed().toUtf8();
    const qsizetype scheme = typed.indexOf("://");
    qsizetype pathStart = scheme < 0 ? 0 : scheme + 3;
    while (pathStart < typed.size() && !QByteArrayView("/?#").contains(typed.at(pathStart)))
        ++pathStart;

    QByteArray wire = typed.left(pathStart);
    for (qsizetype i = pathStart; i < typed.size(); ++i) {
        const auto byte = static_cast<uchar>(typed.at(i));
        if (byte <= 0x20 || byte >= 0x7f)
            wire += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
        else
            wire += char(byte);
    }
    return wire;
}

QByteArray checkedAddress(const QString &url)
{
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
