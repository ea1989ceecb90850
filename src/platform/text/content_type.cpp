#include "platform/text/content_type.h"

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

} // namespace

ContentType parseContentType(QByteArrayView header)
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

    ContentType result;
    result.essence = (header.first(slash).toByteArray() + '/' + subtype.toByteArray()).toLower();

    bool haveCharset = false;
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
        if (!haveCharset && name.compare("charset", Qt::CaseInsensitive) == 0 &&
            isQuotableText(value)) {
            result.charset = value;
            haveCharset = true;
        }
    }
    return result;
}
