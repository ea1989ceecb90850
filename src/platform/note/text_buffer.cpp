#include "platform/note/text_buffer.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char16_t lf = u'\n';
constexpr char16_t cr = u'\r';

bool endsLine(char16_t c)
{
    return c == lf || c == cr || c == u'\u2028' || c == u'\u2029';
}

// Whether a line starts between before and after: after a break, unless that break is a CR
// whose LF follows. At the text's end, after is 0.
bool startsLine(char16_t before, char16_t after)
{
    return endsLine(before) && !(before == cr && after == lf);
}

MappedArray<qsizetype> lineStartsOf(QStringView text)
{
    MappedArray<qsizetype> starts;
    starts.push_back(0);
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        // Most characters are passed over on the first test alone.
        const char16_t c = data[i];
        if ((c <= cr || (c | 1) == u'\u2029') && startsLine(c, i + 1 < size ? data[i + 1] : 0))
            starts.push_back(i + 1);
    }
    starts.shrink_to_fit();
    return starts;
}

} // namespace

TextBuffer::TextBuffer(QString text)
    : m_lines(lineStartsOf(text))
    , m_text(std::move(text))
{
}

void TextBuffer::insert(qsizetype pos, QStringView text)
{
    const qsizetype count = text.size();
    if (count == 0)
        return;
    m_text.reserve(count);
    // The character at p in the text as it will be, 0 past its end.
    const auto next = [&](qsizetype p) -> char16_t {
        if (p < pos)
            return m_text.at(p).unicode();
        if (p < pos + count)
            return text.at(p - pos).unicode();
        return p - count < size() ? m_text.at(p - count).unicode() : 0;
    };
    // The starts from pos to just after the inserted text are found anew; those before stay,
    // those after move. All memory is taken before anything changes, the text's first so that
    // an impossible length is refused before it is read.
    std::vector<qsizetype> added;
    if (pos > 0 && startsLine(next(pos - 1), next(pos)))
        added.push_back(pos);
    // A line starts only after a break, and most characters are passed over on the first test.
    const char16_t *inserted = text.utf16();
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = inserted[i];
        if ((c <= cr || (c | 1) == u'\u2029') && startsLine(c, next(pos + i + 1)))
            added.push_back(pos + i + 1);
    }
    // One more, so that a remove() right after cannot fail for want of room.
    m_lines.reserve(qsizetype(added.size()) + 1);

    qsizetype line = m_lines.lineOf(pos);
    if (pos > 0 && m_lines.start(line) == pos)
        m_lines.erase(line--, 1);
    m_lines.shift(line, count);
    for (const qsizetype start : added)
        m_lines.insert(++line, start);
    m_text.insert(pos, reinterpret_cast<const QChar *>(text.utf16()), count);
}

void TextBuffer::remove(qsizetype pos, qsizetype count)
{
    if (count == 0)
        return;
    const qsizetype end = pos + count;
    const bool startsAtPos = pos > 0 && startsLine(m_text.at(pos - 1).unicode(),
                                                   end < size() ? m_text.at(end).unicode() : 0);
    m_lines.reserve(1);

    // The starts from pos to the removed text's end go; one at pos may come back.
    const qsizetype line = m_lines.lineOf(pos);
    const qsizetype first = pos > 0 && m_lines.start(line) == pos ? line : line + 1;
    const qsizetype last = m_lines.lineOf(end);
    if (last >= first)
        m_lines.erase(first, last - first + 1);
    m_lines.shift(first - 1, -count);
    if (startsAtPos)
        m_lines.insert(first, pos);
    m_text.erase(pos, count);
}

QString TextBuffer::text(qsizetype from, qsizetype count) const
{
    QString copy(count, Qt::Uninitialized);
    m_text.copy(from, count, copy.data());
    return copy;
}

bool TextBuffer::moveGapsToward(qsizetype pos, qsizetype bytes)
{
    const bool linesThere = m_lines.moveToward(
        m_lines.lineOf(pos), std::max<qsizetype>(1, bytes / qsizetype(sizeof(qsizetype))));
    const bool textThere =
        m_text.isReadyAt(pos) ||
        (!isShared() &&
         m_text.moveGapToward(pos, std::max<qsizetype>(1, bytes / qsizetype(sizeof(QChar)))));
    return linesThere && textThere;
}

qsizetype TextBuffer::lineEnd(qsizetype line) const
{
    if (line + 1 == lineCount())
        return size();
    const qsizetype next = lineStart(line + 1);
    const bool crLf =
        at(next - 1) == QChar(lf) && next - 2 >= lineStart(line) && at(next - 2) == QChar(cr);
    return next - (crLf ? 2 : 1);
}
