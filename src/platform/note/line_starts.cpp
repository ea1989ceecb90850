#include "platform/note/line_starts.h"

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
