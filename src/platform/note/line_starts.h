#pragma once

#include "platform/note/gap_vector.h"
#include "platform/note/mapped_array.h"

#include <QtGlobal>

// Where each line starts, in order; line 0 starts at 0 and stays. An edit shifts every later
// start, and rewriting them all on each key would cost as much as the document has lines, so
// the shift is deferred: the starts after m_stepAfter are stored m_stepLength short of their
// place. The next shift at the same line only changes m_stepLength; one elsewhere moves the
// step there, over the lines between.
class LineStarts {
public:
    explicit LineStarts(MappedArray<qsizetype> starts);

    qsizetype count() const { return m_starts.size(); }
    qsizetype start(qsizetype line) const
    {
        return m_starts.at(line) + (line > m_stepAfter ? m_stepLength : 0);
    }
    // The last line that starts at or before pos.
    qsizetype lineOf(qsizetype pos) const;

    // Makes room for count more starts; with moveToward(), the only call that may throw.
    void reserve(qsizetype count) { m_starts.reserve(count); }
    // Moves the starts of the lines after line by delta.
    void shift(qsizetype line, qsizetype delta);
    void insert(qsizetype line, qsizetype start);
    void erase(qsizetype line, qsizetype count);
    // One slice of the way to an edit on line: moves the gap, and the step if the shift is not
    // settled, at most budget starts toward it; returns whether both are there.
    bool moveToward(qsizetype line, qsizetype budget);

private:
    bool moveStepToward(qsizetype line, qsizetype budget);

    GapVector<MappedArray<qsizetype>> m_starts;
    qsizetype m_stepAfter = 0;
    qsizetype m_stepLength = 0;
};
