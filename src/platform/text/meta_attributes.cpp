#include "platform/text/meta_attributes.h"

#include <cstring>

namespace {

// The value after an attribute's '=', with pos past it.
std::optional<MarkupAttribute> readValue(QByteArrayView bytes, qsizetype &pos, QByteArrayView name)
{
    while (pos < bytes.size() && isAsciiWhitespace(bytes[pos]))
        ++pos;
    if (pos == bytes.size())
        return std::nullopt;

    const char first = bytes[pos];
    if (first == '"' || first == '\'') {
        // Inside quotes a '>' or whitespace belongs to the value; only the same quote mark ends
        // it.
        const qsizetype close = bytes.indexOf(first, pos + 1);
        if (close < 0) {
            // With no closing quote the tag never ends, so the position goes to the end for the
            // caller to see.
            pos = bytes.size();
            return std::nullopt;
        }
        const QByteArrayView value = bytes.sliced(pos + 1, close - pos - 1);
        pos = close + 1;
        return MarkupAttribute{name, value};
    }
    // The position stays on '>', so the next call stops at the tag's end.
    if (first == '>')
        return MarkupAttribute{name, {}};
    const qsizetype start = pos;
    while (pos < bytes.size() && !isAsciiWhitespace(bytes[pos]) && bytes[pos] != '>')
        ++pos;
    if (pos == bytes.size())
        return std::nullopt;
    return MarkupAttribute{name, bytes.sliced(start, pos - start)};
}

} // namespace

std::optional<MarkupAttribute> readAttribute(QByteArrayView bytes, qsizetype &pos)
{
    // A '/' between attributes counts as whitespace, so "<meta/charset=x>" still yields charset.
    while (pos < bytes.size() && (isAsciiWhitespace(bytes[pos]) || bytes[pos] == '/'))
        ++pos;
    if (pos == bytes.size() || bytes[pos] == '>')
        return std::nullopt;

    // The first character belongs to the name even when it is '='.
    const qsizetype nameStart = pos++;
    for (;; ++pos) {
        if (pos == bytes.size())
            return std::nullopt;
        const char c = bytes[pos];
        if (c == '=') {
            const QByteArrayView name = bytes.sliced(nameStart, pos - nameStart);
            ++pos;
            return readValue(bytes, pos, name);
        }
        if (isAsciiWhitespace(c))
            break;
        // The position is left on the '/' or '>' for the next call to handle.
        if (c == '/' || c == '>')
            return MarkupAttribute{bytes.sliced(nameStart, pos - nameStart), {}};
    }

    const QByteArrayView name = bytes.sliced(nameStart, pos - nameStart);
    while (pos < bytes.size() && isAsciiWhitespace(bytes[pos]))
        ++pos;
    if (pos == bytes.size())
        return std::nullopt;
    // The position stays on the next name, so "charset utf-8" gives an empty charset and then an
    // attribute named utf-8.
    if (bytes[pos] != '=')
        return MarkupAttribute{name, {}};
    ++pos;
    return readValue(bytes, pos, name);
}

const TextEncoding *encodingFromContent(QByteArrayView content)
{
    qsizetype pos = 0;
    for (;;) {
        while (pos + 7 <= content.size() &&
               !equalsIgnoringAsciiCase(content.sliced(pos, 7), "charset"))
            ++pos;
        if (pos + 7 > content.size())
            return nullptr;
        pos += 7;
        while (pos < content.size() && isAsciiWhitespace(content[pos]))
            ++pos;
        // Searching goes on after this "charset", so in "charset; charset=x" the second one
        // decides.
        if (pos == content.size() || content[pos] != '=')
            continue;
        ++pos;
        while (pos < content.size() && isAsciiWhitespace(content[pos]))
            ++pos;
        if (pos == content.size())
            return nullptr;

        const char first = content[pos];
        if (first == '"' || first == '\'') {
            const qsizetype close = content.indexOf(first, pos + 1);
            if (close < 0)
                return nullptr;
            return encodingForLabel(content.sliced(pos + 1, close - pos - 1));
        }
        // For "text/html; charset=utf-8" the value runs to the end and gives "utf-8".
        qsizetype end = pos;
        while (end < content.size() && !isAsciiWhitespace(content[end]) && content[end] != ';')
            ++end;
        return encodingForLabel(content.sliced(pos, end - pos));
    }
}

const TextEncoding *encodingForMeta(const TextEncoding *declared)
{
    if (!declared)
        return nullptr;
    // The prefix matches the names of both UTF-16 byte orders, and both are turned into UTF-8.
    if (std::strncmp(declared->name, "UTF-16", 6) == 0)
        return encodingForLabel("utf-8");
    if (std::strcmp(declared->name, "x-user-defined") == 0)
        return encodingForLabel("windows-1252");
    return declared;
}
