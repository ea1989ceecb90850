#pragma once

#include <QtGlobal>

#include <vector>

class TextBuffer;

// How many characters of a line one row shows; a longer line shows as several rows. Each key
// and each new screen lays out whole rows, at a cost in time and memory in proportion to their
// length; docs/performance.md has the measurements behind this one.
constexpr qsizetype noteRowLength = 256;

// The rows that the note view shows: one per line, and more for each line longer than a row.
// Only the long lines are kept, so a document of short lines costs nothing here. Rows are the
// view's business alone: they never split a line's text, only its display.
class NoteRows {
public:
    struct Row {
        qsizetype line;
        qsizetype start;
        qsizetype end;
    };

    // Finds the long lines of the whole text.
    void reset(const TextBuffer &text);
    // Takes the memory that update() needs after an edit of lines first to oldLast that inserts
    // inserted units; may throw std::bad_alloc and then changes nothing. Called before the
    // edit, so that update() cannot fail after it.
    void reserve(const TextBuffer &text, qsizetype first, qsizetype oldLast, qsizetype inserted);
    // After an edit that turned lines first to oldLast into first to newLast.
    void update(const TextBuffer &text, qsizetype first, qsizetype oldLast, qsizetype newLast);

    qsizetype count() const { return m_lineCount + m_extraRows; }
    Row row(const TextBuffer &text, qsizetype row) const;
    qsizetype rowOf(const TextBuffer &text, qsizetype pos) const;
    // The first row of a line.
    qsizetype firstRowOf(qsizetype line) const;

private:
    struct LongLine {
        qsizetype line;
        // Rows beyond the first.
        qsizetype extraRows;
        // The extra rows of the long lines before it, so that a row is found by bisection.
        qsizetype extraBefore;
    };

    void findLongLines(const TextBuffer &text, qsizetype first, qsizetype last,
                       std::vector<LongLine> &into) const;
    // Sums the extra rows again from the index'th long line on.
    void countExtraRowsFrom(std::size_t index);

    std::vector<LongLine> m_longLines;
    qsizetype m_lineCount = 1;
    qsizetype m_extraRows = 0;
};
