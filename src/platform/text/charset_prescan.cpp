#include "platform/text/charset_prescan.h"

#include "platform/text/meta_attributes.h"

#include <algorithm>

namespace {

// Browsers look no further than this for a declaration.
constexpr qsizetype scanLength = 1024;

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
    void skipAttributes();
    const TextEncoding *readMeta();

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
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
            if (atEnd())
                return nullptr;
            ++m_pos;
        } else if (lookingAtTag()) {
            while (!atEnd() && !isAsciiWhitespace(current()) && current() != '>')
                ++m_pos;
            skipAttributes();
            if (atEnd())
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
    return tag.compare("<meta", Qt::CaseInsensitive) == 0 &&
           (isAsciiWhitespace(after) || after == '/');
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

void Prescan::skipAttributes()
{
    while (readAttribute(m_bytes, m_pos)) {
    }
}

// Reads a <meta> up to its '>'; nullptr when it declares nothing usable or the bytes ran out.
const TextEncoding *Prescan::readMeta()
{
    // Only the first of a repeated attribute counts.
    bool seenHttpEquiv = false;
    bool seenContent = false;
    bool seenCharset = false;
    bool gotPragma = false;
    std::optional<bool> needPragma;
    // Unset until an attribute names an encoding; nullptr when the name was not a known label.
    std::optional<const TextEncoding *> charset;

    while (std::optional<MarkupAttribute> attribute = readAttribute(m_bytes, m_pos)) {
        const auto is = [&](const char *name, bool &seen) {
            if (seen || !equalsIgnoringAsciiCase(attribute->name, name))
                return false;
            return seen = true;
        };
        if (is("http-equiv", seenHttpEquiv)) {
            if (equalsIgnoringAsciiCase(attribute->value, "content-type"))
                gotPragma = true;
        } else if (is("content", seenContent)) {
            if (!charset) {
                if (const TextEncoding *encoding = encodingFromContent(attribute->value)) {
                    charset = encoding;
                    needPragma = true;
                }
            }
        } else if (is("charset", seenCharset)) {
            charset = encodingForLabel(attribute->value);
            needPragma = false;
        }
    }

    if (atEnd() || !needPragma || (*needPragma && !gotPragma) || !charset)
        return nullptr;
    return encodingForMeta(*charset);
}

} // namespace

const TextEncoding *prescanForEncoding(QByteArrayView document)
{
    return Prescan(document.first(std::min(document.size(), scanLength))).run();
}
