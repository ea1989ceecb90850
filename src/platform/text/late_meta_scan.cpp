#include "platform/text/late_meta_scan.h"

#include "platform/text/meta_attributes.h"

#include <cstring>
#include <optional>
#include <utility>

namespace {

bool endsTagName(char c)
{
    return isAsciiWhitespace(c) || c == '/' || c == '>';
}

// Elements whose text the tokenizer reads as plain characters up to the element's own end tag.
bool holdsRawText(QByteArrayView name)
{
    static constexpr QByteArrayView rawTextNames[] = {"title",  "textarea", "style",    "xmp",
                                                      "iframe", "noembed",  "noframes", "noscript"};
    for (QByteArrayView rawText : rawTextNames) {
        if (equalsIgnoringAsciiCase(name, rawText))
            return true;
    }
    return false;
}

// Follows the HTML tokenizer over the bytes: tags, comments and the text of elements that hold raw
// text. Every position only moves forward, so the whole walk is linear in the document.
class LateMetaScan {
public:
    explicit LateMetaScan(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    const TextEncoding *run();

private:
    bool atEnd() const { return m_pos >= m_bytes.size(); }
    bool lookingAt(qsizetype at, QByteArrayView text) const;
    bool lookingAtEndTag(qsizetype at, QByteArrayView name) const;
    qsizetype find(char c, qsizetype from) const;
    QByteArrayView readTagName();
    bool finishTag();
    bool skipPast(char c);
    bool skipComment();
    bool skipRawText(QByteArrayView name);
    bool skipScript();
    const TextEncoding *readMeta();

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

const TextEncoding *LateMetaScan::run()
{
    for (;;) {
        const qsizetype open = find('<', m_pos);
        if (open < 0 || open + 1 == m_bytes.size())
            return nullptr;
        m_pos = open + 1;
        const char next = m_bytes[m_pos];
        bool complete = true;
        if (isAsciiAlpha(next)) {
            const QByteArrayView name = readTagName();
            if (equalsIgnoringAsciiCase(name, "meta")) {
                if (const TextEncoding *encoding = readMeta())
                    return encoding;
            }
            if (!finishTag())
                return nullptr;
            if (equalsIgnoringAsciiCase(name, "script"))
                complete = skipScript();
            else if (holdsRawText(name))
                complete = skipRawText(name);
            else if (equalsIgnoringAsciiCase(name, "plaintext"))
                return nullptr; // the rest of the document is text
        } else if (next == '/' && m_pos + 1 < m_bytes.size() && isAsciiAlpha(m_bytes[m_pos + 1])) {
            ++m_pos;
            readTagName();
            complete = finishTag();
        } else if (lookingAt(m_pos, "!--")) {
            complete = skipComment();
        } else if (next == '!' || next == '/' || next == '?') {
            // Doctypes, "</>" and what only looks like markup all end at the first '>'.
            complete = skipPast('>');
        }
        if (!complete)
            return nullptr;
    }
}

bool LateMetaScan::lookingAt(qsizetype at, QByteArrayView text) const
{
    return m_bytes.size() - at >= text.size() &&
           equalsIgnoringAsciiCase(m_bytes.sliced(at, text.size()), text);
}

// "</name" followed by what ends a tag name.
bool LateMetaScan::lookingAtEndTag(qsizetype at, QByteArrayView name) const
{
    const qsizetype end = at + 2 + name.size();
    return end < m_bytes.size() && m_bytes[at + 1] == '/' && lookingAt(at + 2, name) &&
           endsTagName(m_bytes[end]);
}

qsizetype LateMetaScan::find(char c, qsizetype from) const
{
    if (from >= m_bytes.size())
        return -1; // an empty document has no data pointer to search
    const auto *found =
        static_cast<const char *>(std::memchr(m_bytes.data() + from, c, m_bytes.size() - from));
    return found ? found - m_bytes.data() : -1;
}

QByteArrayView LateMetaScan::readTagName()
{
    const qsizetype start = m_pos;
    while (!atEnd() && !endsTagName(m_bytes[m_pos]))
        ++m_pos;
    return m_bytes.sliced(start, m_pos - start);
}

// Reads the rest of a tag, past its '>'; false when the document ends first.
bool LateMetaScan::finishTag()
{
    while (readAttribute(m_bytes, m_pos)) {
    }
    if (atEnd())
        return false;
    ++m_pos;
    return true;
}

bool LateMetaScan::skipPast(char c)
{
    const qsizetype found = find(c, m_pos);
    m_pos = found < 0 ? m_bytes.size() : found + 1;
    return found >= 0;
}

// From the '!' of "<!--": a comment ends at "-->" or "--!>", and "<!-->" and "<!--->" are whole
// comments.
bool LateMetaScan::skipComment()
{
    const qsizetype opening = m_pos + 1;
    for (qsizetype dashes = m_bytes.indexOf("--", opening); dashes >= 0;
         dashes = m_bytes.indexOf("--", dashes + 1)) {
        if (lookingAt(dashes + 2, ">")) {
            m_pos = dashes + 3;
            return true;
        }
        if (dashes > opening && lookingAt(dashes + 2, "!>")) {
            m_pos = dashes + 4;
            return true;
        }
    }
    return false;
}

// From just past the start tag, to just past the element's end tag.
bool LateMetaScan::skipRawText(QByteArrayView name)
{
    for (qsizetype open = find('<', m_pos); open >= 0; open = find('<', open + 1)) {
        if (lookingAtEndTag(open, name)) {
            m_pos = open + 2 + name.size();
            return finishTag();
        }
    }
    return false;
}

// A script's text may hide its end tag: after "<!--", "<script" starts a stretch in which
// "</script" does not end the element, up to the next "</script" or "-->".
bool LateMetaScan::skipScript()
{
    for (;;) {
        const qsizetype open = find('<', m_pos);
        if (open < 0)
            return false;
        if (lookingAtEndTag(open, "script")) {
            m_pos = open + 8;
            return finishTag();
        }
        m_pos = open + 1;
        if (!lookingAt(m_pos, "!--"))
            continue;

        // Escaped, and double escaped once "<script" comes; "-->" ends both.
        bool doubleEscaped = false;
        int dashes = 2;
        for (m_pos += 3; !atEnd(); ++m_pos) {
            const char c = m_bytes[m_pos];
            if (c == '-') {
                ++dashes;
                continue;
            }
            if (c == '>' && dashes >= 2)
                break;
            dashes = 0;
            if (c != '<')
                continue;
            if (lookingAtEndTag(m_pos, "script")) {
                if (!doubleEscaped) {
                    m_pos += 8;
                    return finishTag();
                }
                doubleEscaped = false;
                m_pos += 7;
            } else if (!doubleEscaped && m_bytes.size() - m_pos > 7 &&
                       lookingAt(m_pos + 1, "script") && endsTagName(m_bytes[m_pos + 7])) {
                doubleEscaped = true;
                m_pos += 6;
            }
        }
        if (atEnd())
            return false;
        ++m_pos;
    }
}

// Reads a <meta> start tag's attributes, leaving the position on its '>', the way the parser
// treats the element: a charset attribute that names an encoding decides, else a Content-Type
// pragma with a charset in its content.
const TextEncoding *LateMetaScan::readMeta()
{
    std::optional<QByteArrayView> charset;
    std::optional<QByteArrayView> httpEquiv;
    std::optional<QByteArrayView> content;
    while (std::optional<MarkupAttribute> attribute = readAttribute(m_bytes, m_pos)) {
        // Only the first of a repeated attribute counts.
        for (auto [name, value] :
             {std::pair("charset", &charset), std::pair("http-equiv", &httpEquiv),
              std::pair("content", &content)}) {
            if (!*value && equalsIgnoringAsciiCase(attribute->name, name))
                *value = attribute->value;
        }
    }
    if (atEnd())
        return nullptr;

    if (charset) {
        if (const TextEncoding *encoding = encodingForLabel(*charset))
            return encodingForMeta(encoding);
    }
    if (httpEquiv && content && equalsIgnoringAsciiCase(*httpEquiv, "content-type"))
        return encodingForMeta(encodingFromContent(*content));
    return nullptr;
}

} // namespace

const TextEncoding *scanForLateMeta(QByteArrayView document)
{
    return LateMetaScan(document).run();
}
