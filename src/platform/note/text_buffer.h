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
// construction reads the text once. An edit that cannot get its memory throws std::bad_alloc
// and leaves the buffer as it was. Positions and counts must lie within the text.
class TextBuffer {
public:
    explicit TextBuffer(QString text = {});

    qsizetype size() const { return m_text.size(); }
    QChar at(qsizetype pos) const { return m_text.at(pos); }
    void insert(qsizetype pos, QStringView text);
    void remove(qsizetype pos, qsizetype count);
    QString text(qsizetype from, qsizetype count) const;
    QString text() const { return text(0, size()); }
    void copy(qsizetype from, qsizetype count, QChar *out) const { m_text.copy(from, count, out); }

    qsizetype lineCount() const { return m_lines.count(); }
    qsizetype lineStart(qsizetype line) const { return m_lines.start(line); }
    // Where the line's text ends, before its break.
    qsizetype lineEnd(qsizetype line) const;
    qsizetype lineOf(qsizetype pos) const { return m_lines.lineOf(pos); }

private:
    // Built from the text before the text is taken.
    LineStarts m_lines;
    GapVector<QString> m_text;
};
