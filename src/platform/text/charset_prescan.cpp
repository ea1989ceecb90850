#include "platform/text/charset_prescan.h"

#include <QByteArray>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Browsers look no further than this for a declaration.
constexpr qsizetype scanLength = 1024;

bool isSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool isAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

struct Attribute {
    QByteArray name;
    QByteArray value;
};

// Pulls the encoding out of a content value such as "text/html; charset=koi8-r". The value comes
// lower-cased from the attribute reader.
const TextEncoding *encodingFromContent(QByteArrayView content)
{
    qsizetype pos = 0;
    for (;;) {
        const qsizetype found = content.indexOf("charset", pos);
        if (found < 0)
            return nullptr;
        pos = found + 7;
        while (pos < content.size() && isSpace(content[pos]))
            ++pos;
        if (pos == content.size() || content[pos] != '=')
            continue;
        ++pos;
        while (pos < content.size() && isSpace(content[pos]))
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
        qsizetype end = pos;
        while (end < content.size() && !isSpace(content[end]) && content[end] != ';')
            ++end;
        return encodingForLabel(content.sliced(pos, end - pos));
    }
}

// Walks the start of a document the way browsers do before parsing it, so that a <meta> inside a
// comment or inside another tag's attribute value is not taken for a real one. Running out of bytes
// anywhere ends the scan without an answer.
class Prescan {
public:
    explicit Prescan(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    const TextEncoding *run();

private:
    bool atEnd() const { return m_pos >= m_bytes.size(); }
    char current() const { return m_bytes[m_pos]; }
    bool lookingAt(QByteArrayView prefix) const;
    bool lookingAtMeta() const;
    bool lookingAtTag() const;
    std::optional<Attribute> nextAttribute();
    std::optional<Attribute> readValue(Attribute attribute);
    std::optional<Attribute> ranOut();
    const TextEncoding *readMeta();

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_ranOut = false;
};

const TextEncoding *Prescan::run()
{
    while (!atEnd()) {
        if (lookingAt("<!--")) {
            // The closing "-->" may share its dashes with the opening, as in "<!-->".
            const qsizetype close = m_bytes.indexOf("-->", m_pos + 2);
            if (close < 0)
                return nullptr;
            m_pos = close + 3;
        } else if (lookingAtMeta()) {
            m_pos += 5;
            if (const TextEncoding *encoding = readMeta())
                return encoding;
            if (m_ranOut)
                return nullptr;
            ++m_pos;
        } else if (lookingAtTag()) {
            while (!atEnd() && !isSpace(current()) && current() != '>')
                ++m_pos;
            while (nextAttribute()) {
            }
            if (m_ranOut)
                return nullptr;
            ++m_pos;
        } else if (lookingAt("<!") || lookingAt("</") || lookingAt("<?")) {
            const qsizetype close = m_bytes.indexOf('>', m_pos + 1);
            if (close < 0)
                return nullptr;
            m_pos = close + 1;
        } else {
            ++m_pos;
        }
    }
    return nullptr;
}

bool Prescan::lookingAt(QByteArrayView prefix) const
{
    return m_bytes.sliced(m_pos).startsWith(prefix);
}

bool Prescan::lookingAtMeta() const
{
    if (m_bytes.size() - m_pos < 6)
        return false;
    const QByteArrayView tag = m_bytes.sliced(m_pos, 5);
    const char after = m_bytes[m_pos + 5];
    return tag.compare("<meta", Qt::CaseInsensitive) == 0 && (isSpace(after) || after == '/');
}

bool Prescan::lookingAtTag() const
{
    const QByteArrayView rest = m_bytes.sliced(m_pos);
    if (rest.size() < 2 || rest[0] != '<')
        return false;
    if (isAsciiAlpha(rest[1]))
        return true;
    return rest.size() > 2 && rest[1] == '/' && isAsciiAlpha(rest[2]);
}

std::optional<Attribute> Prescan::ranOut()
{
    m_ranOut = true;
    return std::nullopt;
}

// Reads the next attribute of the tag being scanned; none once the tag's '>' is reached.
std::optional<Attribute> Prescan::nextAttribute()
{
    while (!atEnd() && (isSpace(current()) || current() == '/'))
        ++m_pos;
    if (atEnd())
        return ranOut();
    if (current() == '>')
        return std::nullopt;

    Attribute attribute;
    for (;; ++m_pos) {
        if (atEnd())
            return ranOut();
        const char c = current();
        if (c == '=' && !attribute.name.isEmpty()) {
            ++m_pos;
            return readValue(std::move(attribute));
        }
        if (isSpace(c))
            break;
        if (c == '/' || c == '>')
            return attribute;
        attribute.name += asciiLower(c);
    }

    while (!atEnd() && isSpace(current()))
        ++m_pos;
    if (atEnd())
        return ranOut();
    if (current() != '=')
        return attribute;
    ++m_pos;
    return readValue(std::move(attribute));
}

std::optional<Attribute> Prescan::readValue(Attribute attribute)
{
    while (!atEnd() && isSpace(current()))
        ++m_pos;
    if (atEnd())
        return ranOut();

    const char first = current();
    if (first == '"' || first == '\'') {
        for (++m_pos;; ++m_pos) {
            if (atEnd())
                return ranOut();
            if (current() == first) {
                ++m_pos;
                return attribute;
            }
            attribute.value += asciiLower(current());
        }
    }
    if (first == '>')
        return attribute;
    for (;; ++m_pos) {
        if (atEnd())
            return ranOut();
        if (isSpace(current()) || current() == '>')
            return attribute;
        attribute.value += asciiLower(current());
    }
}

const TextEncoding *Prescan::readMeta()
{
    std::vector<QByteArray> seen;
    bool gotPragma = false;
    std::optional<bool> needPragma;
    // Unset until an attribute names an encoding; nullptr when the name was not a known label.
    std::optional<const TextEncoding *> charset;

    while (std::optional<Attribute> attribute = nextAttribute()) {
        // Only the first of a repeated attribute counts.
        if (std::find(seen.begin(), seen.end(), attribute->name) != seen.end())
            continue;
        seen.push_back(attribute->name);

        if (attribute->name == "http-equiv") {
            if (attribute->value == "content-type")
                gotPragma = true;
        } else if (attribute->name == "content") {
            if (!charset) {
                if (const TextEncoding *encoding = encodingFromContent(attribute->value)) {
                    charset = encoding;
                    needPragma = true;
                }
            }
        } else if (attribute->name == "charset") {
            charset = encodingForLabel(attribute->value);
            needPragma = false;
        }
    }

    if (m_ranOut || !needPragma || (*needPragma && !gotPragma) || !charset || !*charset)
        return nullptr;
    const TextEncoding *encoding = *charset;
    // Bytes readable as ASCII up to the <meta> cannot be UTF-16, whatever they claim.
    if (qstrncmp(encoding->name, "UTF-16", 6) == 0)
        return encodingForLabel("utf-8");
    if (qstrcmp(encoding->name, "x-user-defined") == 0)
        return encodingForLabel("windows-1252");
    return encoding;
}

} // namespace

const TextEncoding *prescanForEncoding(QByteArrayView document)
{
    return Prescan(document.first(std::min(document.size(), scanLength))).run();
}
