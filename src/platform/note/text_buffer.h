#pragma once

#include "platform/note/gap_vector.h"
#include "platform/note/line_starts.h"

#include <QString>
#include <QStringView>

// The text under the note box: one buffer in which every UTF-16 unit, CR, LF, U+2028 and U+2029
// included, is just a character, so that the text read back is exactly the text given plus the
// edits. Lines are what the view shows as lines: a line ends after LF, after a CR that no LF
// follows, after CR LF (one break), and after U+2028 or U+2029; a text that ends with a break
// has an empty last line.
//
// Needs only Qt Core and holds no shared state, so a buffer can be built on any thread; the
// construction reads the text once. One thread at a time uses a buffer, reads included: the
// whole text's read moves the gap. An edit that cannot get its memory throws std::bad_alloc
// and leaves the buffer as it was. Positions and counts must lie within the text.
class TextBuffer {
public:
    explicit TextBuffer(QString text = {});

    qsizetype size() const { return m_text.size(); }
    QChar at(qsizetype pos) const { return m_text.at(pos); }
    void insert(qsizetype pos, QStringView text);
    void remove(qsizetype pos, qsizetype count);
    QString text(qsizetype from, qsizetype count) const;
    // The whole text, sharing the buffer's storage: no copy, whatever its size. The buffer
    // copies its storage at the next edit only while the text handed out is still alive.
    QString text() const { return m_text.shared(); }
    void copy(qsizetype from, qsizetype count, QChar *out) const { m_text.copy(from, count, out); }

    // Whether a whole text handed out is still alive, so that the next change copies the text.
    bool isShared() const { return size() > 0 && m_text.isShared(); }
    // One slice of the way to an edit at pos, which would otherwise move up to the whole text and
    // line index itself: moves the text's gap, and the line index's gap and deferred shift, at
    // most bytes each toward where that edit needs them; returns whether all are there. A shared
    // text's gap stays where it is. Throws std::bad_alloc when a gap cannot grow, which changes
    // nothing.
    bool moveGapsToward(qsizetype pos, qsizetype bytes);

    qsizetype lineCount() const { return m_lines.count(); }
    qsizetype lineStart(qsizetype line) const { return m_lines.start(line); }
    // Where the line's text ends, before its break.
    qsizetype lineEnd(qsizetype line) const;
    qsizetype lineOf(qsizetype pos) const { return m_lines.lineOf(pos); }

private:
    // Built from the text before the text is taken.
    LineStarts m_lines;
    // Where the gap stands is no part of the text, so sharing the text may move it.
    mutable GapVector<QString> m_text;
};
