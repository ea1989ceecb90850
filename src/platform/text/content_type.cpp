#include "platform/text/content_type.h"

#include <QList>

#include <cstring>

namespace {

bool isHttpWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c));
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// Anything a quoted parameter value may hold: tab, printable ASCII and any non-ASCII byte.
bool isQuotableText(QByteArrayView text)
{
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte != '\t' && (byte < 0x20 || byte == 0x7f))
            return false;
    }
    return true;
}

QByteArrayView trimmedRight(QByteArrayView text)
{
    while (!text.isEmpty() && isHttpWhitespace(text.back()))
        text.chop(1);
    return text;
}

// Reads a quoted string starting at the opening quote, undoing backslash escapes; a missing
// closing quote ends it at the end of the header.
QByteArray readQuotedString(QByteArrayView header, qsizetype &pos)
{
    QByteArray value;
    ++pos;
    while (pos < header.size()) {
        const char c = header[pos++];
        if (c == '"')
            break;
        if (c == '\\') {
            if (pos == header.size()) {
                value += '\\';
                break;
            }
            value += header[pos++];
        } else {
            value += c;
        }
    }
    return value;
}

// One type of a Content-Type header.
struct MimeType {
    QByteArray essence; // empty when malformed
    QByteArray charset;
    bool hasCharset = false; // an empty quoted charset counts too, and names no encoding
};

MimeType parseMimeType(QByteArrayView header)
{
    while (!header.isEmpty() && isHttpWhitespace(header.front()))
        header = header.sliced(1);
    header = trimmedRight(header);

    const qsizetype slash = header.indexOf('/');
    if (slash < 0 || !isToken(header.first(slash)))
        return {};
    qsizetype semicolon = header.indexOf(';', slash + 1);
    if (semicolon < 0)
        semicolon = header.size();
    const QByteArrayView subtype = trimmedRight(header.sliced(slash + 1, semicolon - slash - 1));
    if (!isToken(subtype))
        return {};

    MimeType result;
    result.essence = (header.first(slash).toByteArray() + '/' + subtype.toByteArray()).toLower();

    qsizetype pos = semicolon;
    while (pos < header.size()) {
        ++pos; // past the ';'
        while (pos < header.size() && isHttpWhitespace(header[pos]))
            ++pos;
        const qsizetype nameStart = pos;
        while (pos < header.size() && header[pos] != ';' && header[pos] != '=')
            ++pos;
        const QByteArrayView name = header.sliced(nameStart, pos - nameStart);
        if (pos == header.size())
            break;
        if (header[pos] == ';')
            continue;
        ++pos; // past the '='

        QByteArray value;
        if (pos < header.size() && header[pos] == '"') {
            value = readQuotedString(header, pos);
            while (pos < header.size() && header[pos] != ';')
                ++pos;
        } else {
            const qsizetype valueStart = pos;
            while (pos < header.size() && header[pos] != ';')
                ++pos;
            value = trimmedRight(header.sliced(valueStart, pos - valueStart)).toByteArray();
            if (value.isEmpty())
                continue;
        }

        // Like any parameter, only the first well-formed charset counts.
        if (!result.hasCharset && name.compare("charset", Qt::CaseInsensitive) == 0 &&
            isQuotableText(value)) {
            result.charset = value;
            result.hasCharset = true;
        }
    }
    return result;
}

// Splits the joined values of several headers at the commas that are not within quotes; each
// value's surrounding whitespace is parseMimeType's to take off.
QList<QByteArrayView> splitHeaderValues(QByteArrayView values)
{
    QList<QByteArrayView> split;
    qsizetype start = 0;
    qsizetype pos = 0;
    bool quoted = false;
    for (; pos < values.size(); ++pos) {
        const char c = values[pos];
        if (quoted && c == '\\')
            ++pos;
        else if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == ',') {
            split.append(values.sliced(start, pos - start));
            start = pos + 1;
        }
    }
    split.append(values.sliced(start, qMin(pos, values.size()) - start));
    return split;
}

} // namespace

ContentType parseContentType(QByteArrayView header)
{
    ContentType result;
    // The charset of the value that began the run of values of result's type, which a later
    // value of that type without a charset of its own takes on.
    QByteArray runCharset;
    for (QByteArrayView value : splitHeaderValues(header)) {
        const MimeType type = parseMimeType(value);
        if (type.essence.isEmpty() || type.essence == "*/*")
            continue;
        if (type.essence != result.essence) {
            result.essence = type.essence;
            runCharset = type.charset;
        }
        result.charset = type.hasCharset ? type.charset : runCharset;
    }
    return result;
}
