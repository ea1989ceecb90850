#include "platform/note/edit_history.h"

namespace {

// Whether the next edit of the same kind continues the last step.
bool continues(const EditHistory::Step &last, const EditHistory::Step &next, EditHistory::Kind kind)
{
    switch (kind) {
    case EditHistory::Kind::Typing:
        return next.removed.isEmpty() && last.removed.isEmpty() &&
               last.pos + last.inserted.size() == next.pos;
    case EditHistory::Kind::Backspace:
        return next.inserted.isEmpty() && last.inserted.isEmpty() &&
               next.pos + next.removed.size() == last.pos;
    case EditHistory::Kind::Delete:
        return next.inserted.isEmpty() && last.inserted.isEmpty() && next.pos == last.pos;
    case EditHistory::Kind::Other:
        break;
    }
    return false;
}

} // namespace

void EditHistory::clear()
{
    m_steps.clear();
    m_done = 0;
    m_open = false;
}

void EditHistory::record(Step step, Kind kind)
{
    m_steps.resize(m_done);
    if (m_open && kind == m_lastKind && !m_steps.empty() && continues(m_steps.back(), step, kind)) {
        Step &last = m_steps.back();
        if (kind == Kind::Typing) {
            last.inserted += step.inserted;
        } else if (kind == Kind::Backspace) {
            last.removed.prepend(step.removed);
            last.pos = step.pos;
        } else {
            last.removed += step.removed;
        }
    } else {
        m_steps.push_back(std::move(step));
        ++m_done;
    }
    m_lastKind = kind;
    m_open = kind != Kind::Other;
}

const EditHistory::Step &EditHistory::undo()
{
    m_open = false;
    return m_steps[--m_done];
}

const EditHistory::Step &EditHistory::redo()
{
    m_open = false;
    return m_steps[m_done++];
}
