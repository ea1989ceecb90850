#include "platform/note/line_starts.h"

#include <algorithm>

LineStarts::LineStarts(MappedArray<qsizetype> starts)
    : m_starts(std::move(starts))
{
}

qsizetype LineStarts::lineOf(qsizetype pos) const
{
    qsizetype low = 0;
    qsizetype high = count() - 1;
    while (low < high) {
        const qsizetype middle = low + (high - low + 1) / 2;
        if (start(middle) <= pos)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

void LineStarts::shift(qsizetype line, qsizetype delta)
{
    if (m_stepLength == 0) {
        m_stepAfter = line;
    } else if (line > m_stepAfter) {
        m_starts.add(m_stepAfter + 1, line + 1, m_stepLength);
        m_stepAfter = line;
    } else if (line < m_stepAfter) {
        // Moving the step back over the lines between costs them; so does settling it on every
        // line after it. Whichever touches fewer.
        if (m_stepAfter - line <= count() - m_stepAfter) {
            m_starts.add(line + 1, m_stepAfter + 1, -m_stepLength);
        } else {
            m_starts.add(m_stepAfter + 1, count(), m_stepLength);
            m_stepLength = 0;
        }
        m_stepAfter = line;
    }
    m_stepLength += delta;
}

void LineStarts::insert(qsizetype line, qsizetype start)
{
    if (line <= m_stepAfter) {
        m_starts.insert(line, start);
        ++m_stepAfter;
    } else {
        m_starts.insert(line, start - m_stepLength);
    }
}

void LineStarts::erase(qsizetype line, qsizetype count)
{
    m_stepAfter -= std::clamp<qsizetype>(m_stepAfter - line + 1, 0, count);
    m_starts.erase(line, count);
}

bool LineStarts::moveToward(qsizetype line, qsizetype budget)
{
    // An edit on the line inserts or erases the starts just after it.
    const bool gapThere = m_starts.moveGapToward(line + 1, budget);
    return moveStepToward(line, budget) && gapThere;
}

// As shift() moves the step, the same way round, a slice at a time: the way chosen at the first
// slice stays the shorter one at every later slice.
bool LineStarts::moveStepToward(qsizetype line, qsizetype budget)
{
    if (m_stepLength == 0 || m_stepAfter == line)
        return true;
    if (line > m_stepAfter || count() - m_stepAfter < m_stepAfter - line) {
        // Forward to the line, or on to the last line, where the shift is settled.
        const qsizetype to = line > m_stepAfter ? line : count() - 1;
        const qsizetype next = std::min(to, m_stepAfter + budget);
        m_starts.add(m_stepAfter + 1, next + 1, m_stepLength);
        m_stepAfter = next;
        if (m_stepAfter == count() - 1)
            m_stepLength = 0;
    } else {
        const qsizetype next = std::max(line, m_stepAfter - budget);
        m_starts.add(next + 1, m_stepAfter + 1, -m_stepLength);
        m_stepAfter = next;
    }
    return m_stepLength == 0 || m_stepAfter == line;
}
