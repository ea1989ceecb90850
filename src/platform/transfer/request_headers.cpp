#include "platform/transfer/request_headers.h"

#include <new>

namespace {

// What browsers ask for when they open a page.
constexpr char acceptHtml[] = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

// Tags come from the environment: anything but letters, digits and hyphens could end the line.
bool isPlainTag(const QString &tag)
{
    if (tag.isEmpty() || tag.size() > 35)
        return false;
    for (const QChar c : tag)
        if (c.unicode() >= 0x80 || !(c.isLetterOrNumber() || c == u'-'))
            return false;
    return true;
}

// Qt adds each language's fullest form ("de-Latn-DE") and a bare language's likely region
// ("fr", then "fr-FR"); browsers send neither.
bool isAddedByQt(const QString &tag, const QStringList &before)
{
    const QStringList parts = tag.split(u'-');
    if (parts.size() > 1 && parts.at(1).size() == 4)
        return true;
    if (parts.size() != 2)
        return false;
    for (const QString &earlier : before)
        if (earlier == parts.first() && QLocale(earlier).name() == parts.join(u'_'))
            return true;
    return false;
}

} // namespace

QByteArray acceptLanguage(const QStringList &uiLanguages)
{
    QStringList tags;
    for (const QString &tag : uiLanguages) {
        if (tag == u"C" || tag == u"POSIX" || !isPlainTag(tag) || tags.contains(tag) ||
            isAddedByQt(tag, tags))
            continue;
        tags.append(tag);
        // A site that has only the language itself serves it, as browsers make sure.
        const QString language = tag.section(u'-', 0, 0);
        if (language != tag && !uiLanguages.contains(language) && !tags.contains(language))
            tags.append(language);
    }
    // As browsers weigh them: each a tenth less than the one before, never below a tenth.
    QByteArray value;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        if (i > 0)
            value += ",";
        value += tags.at(i).toLatin1();
        if (i > 0)
            value += ";q=0." + QByteArray::number(qMax<qsizetype>(10 - i, 1));
    }
    return value;
}

QList<QByteArray> navigationHeaders(const QLocale &locale)
{
    QList<QByteArray> lines{QByteArray("Accept: ") + acceptHtml};
    const QByteArray languages = acceptLanguage(locale.uiLanguages());
    if (!languages.isEmpty())
        lines.append("Accept-Language: " + languages);
    return lines;
}

CurlHeaderList curlHeaderList(const QList<QByteArray> &lines)
{
    curl_slist *head = nullptr;
    for (const QByteArray &line : lines) {
        curl_slist *longer = curl_slist_append(head, line.constData());
        if (!longer) {
            curl_slist_free_all(head);
            throw std::bad_alloc();
        }
        head = longer;
    }
    return CurlHeaderList(head);
}
