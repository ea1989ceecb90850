#include "platform/note/note_rows.h"

#include "platform/note/text_buffer.h"

#include <algorithm>

namespace {

// Where the row-th row of a line starts: never between the two halves of a surrogate pair.
qsizetype rowStart(const TextBuffer &text, qsizetype lineStart, qsizetype row)
{
    qsizetype start = lineStart + row * noteRowLength;
    if (row > 0 && start < text.size() && text.at(start).isLowSurrogate() &&
        text.at(start - 1).isHighSurrogate())
        ++start;
    return start;
}

// The first of the long lines at or after line.
template <typename LongLines> auto longLineFrom(LongLines &longLines, qsizetype line)
{
    return std::lower_bound(longLines.begin(), longLines.end(), line,
                            [](const auto &l, qsizetype wanted) { return l.line < wanted; });
}

} // namespace

void NoteRows::reset(const TextBuffer &text)
{
    m_longLines.clear();
    m_lineCount = text.lineCount();
    findLongLines(text, 0, m_lineCount - 1, m_longLines);
    countExtraRowsFrom(0);
}

void NoteRows::countExtraRowsFrom(std::size_t index)
{
    m_extraRows =
        index > 0 ? m_longLines[index - 1].extraBefore + m_longLines[index - 1].extraRows : 0;
    for (auto line = m_longLines.begin() + qsizetype(index); line != m_longLines.end(); ++line) {
        line->extraBefore = m_extraRows;
        m_extraRows += line->extraRows;
    }
}

void NoteRows::findLongLines(const TextBuffer &text, qsizetype first, qsizetype last,
                             std::vector<LongLine> &into) const
{
    for (qsizetype line = first; line <= last; ++line) {
        const qsizetype start = text.lineStart(line);
        // The next start bounds the length, so most lines need no look at their break.
        const qsizetype bound =
            line + 1 < text.lineCount() ? text.lineStart(line + 1) - start : text.size() - start;
        if (bound <= noteRowLength)
            continue;
        const qsizetype length = text.lineEnd(line) - start;
        if (length > noteRowLength)
            into.push_back({line, (length - 1) / noteRowLength, 0});
    }
}

void NoteRows::reserve(const TextBuffer &text, qsizetype first, qsizetype oldLast,
                       qsizetype inserted)
{
    // Each long line found after the edit holds more than a row of the lines' units.
    const qsizetype end =
        oldLast + 1 < text.lineCount() ? text.lineStart(oldLast + 1) : text.size();
    const qsizetype most = (end - text.lineStart(first) + inserted) / (noteRowLength + 1);
    const std::size_t needed = m_longLines.size() + std::size_t(most);
    // Grown by half again at least, so that a key that makes a long line seldom copies them all.
    if (needed > m_longLines.capacity())
        m_longLines.reserve(std::max(needed, m_longLines.capacity() * 3 / 2));
}

void NoteRows::update(const TextBuffer &text, qsizetype first, qsizetype oldLast, qsizetype newLast)
{
    const auto from = longLineFrom(m_longLines, first);
    auto to = from;
    while (to != m_longLines.end() && to->line <= oldLast)
        ++to;
    for (auto later = to; later != m_longLines.end(); ++later)
        later->line += newLast - oldLast;
    const auto at = m_longLines.erase(from, to) - m_longLines.begin();
    // Found at the end, in the room reserve() took, and turned into place.
    const qsizetype kept = qsizetype(m_longLines.size());
    findLongLines(text, first, newLast, m_longLines);
    std::rotate(m_longLines.begin() + at, m_longLines.begin() + kept, m_longLines.end());
    countExtraRowsFrom(std::size_t(at));
    m_lineCount = text.lineCount();
}

NoteRows::Row NoteRows::row(const TextBuffer &text, qsizetype row) const
{
    // The last long line that starts at or before the row.
    const auto after = std::upper_bound(
        m_longLines.begin(), m_longLines.end(), row,
        [](qsizetype wanted, const LongLine &l) { return wanted < l.line + l.extraBefore; });
    qsizetype line = row;
    qsizetype index = 0;
    if (after != m_longLines.begin()) {
        const LongLine &longLine = *(after - 1);
        const qsizetype firstRow = longLine.line + longLine.extraBefore;
        if (row <= firstRow + longLine.extraRows) {
            line = longLine.line;
            index = row - firstRow;
        } else {
            line = row - longLine.extraBefore - longLine.extraRows;
        }
    }
    const qsizetype lineStart = text.lineStart(line);
    const qsizetype lineEnd = text.lineEnd(line);
    const qsizetype start = std::min(rowStart(text, lineStart, index), lineEnd);
    const qsizetype end = std::min(rowStart(text, lineStart, index + 1), lineEnd);
    return {line, start, end};
}

qsizetype NoteRows::firstRowOf(qsizetype line) const
{
    const auto longLine = longLineFrom(m_longLines, line);
    return line + (longLine == m_longLines.end() ? m_extraRows : longLine->extraBefore);
}

qsizetype NoteRows::rowOf(const TextBuffer &text, qsizetype pos) const
{
    const qsizetype line = text.lineOf(pos);
    const auto longLine = longLineFrom(m_longLines, line);
    if (longLine == m_longLines.end() || longLine->line != line)
        return firstRowOf(line);
    const qsizetype lineStart = text.lineStart(line);
    qsizetype index = std::min((pos - lineStart) / noteRowLength, longLine->extraRows);
    if (index > 0 && pos < rowStart(text, lineStart, index))
        --index;
    return line + longLine->extraBefore + index;
}
