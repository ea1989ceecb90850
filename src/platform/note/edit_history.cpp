/*
 * Keeps the undo steps in order, with m_done counting those applied; recording after an undo drops
 * the steps beyond it. Each edit goes through prepare, which may allocate, and then record, which
 * cannot fail.
 */
#include "platform/note/edit_history.h"

namespace {

// Whether the next edit of the same kind continues the last step.
bool continues(const EditHistory::Step &last, const EditHistory::Step &next, EditHistory::Kind kind)
{
    switch (kind) {
    case EditHistory::Kind::Typing:
        // A typing step continues where the last insertion ended: a last step at 5 inserting "ab"
        // takes a next insert at 7.
        return next.removed.isEmpty() && last.removed.isEmpty() &&
               last.pos + last.inserted.size() == next.pos;
    case EditHistory::Kind::Backspace:
        // A Backspace at 6 removing "b" continues one at 7 removing "c", and the two merge to pos
        // 6 removing "bc".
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

EditHistory::Entry EditHistory::prepare(Step step, Kind kind)
{
    // After record erases the redo steps the vector holds m_done steps, so one more slot is all it
    // can need.
    m_steps.reserve(std::size_t(m_done) + 1);
    // Merges only when no redo steps lie ahead, the last step is still open and the new step swaps
    // no buffer.
    const bool merged = !step.other && m_open && kind == m_lastKind &&
                        m_done == qsizetype(m_steps.size()) && m_done > 0 &&
                        continues(m_steps.back(), step, kind);
    if (merged) {
        const Step &last = m_steps.back();
        if (kind == Kind::Typing)
            step = {last.pos, last.removed, last.inserted + step.inserted};
        else if (kind == Kind::Backspace)
            step = {step.pos, step.removed + last.removed, last.inserted};
        else
            step = {last.pos, last.removed + step.removed, last.inserted};
    }
    return {std::move(step), kind, merged};
}

void EditHistory::record(Entry entry) noexcept
{
    m_steps.erase(m_steps.begin() + m_done, m_steps.end());
    if (entry.merged) {
        m_steps.back() = std::move(entry.step);
    } else {
        // Room was reserved by prepare().
        m_steps.push_back(std::move(entry.step));
        ++m_done;
    }
    m_lastKind = entry.kind;
    m_open = entry.kind != Kind::Other && !m_steps.back().other;
}

EditHistory::Step &EditHistory::undo()
{
    // Callers check canUndo() first; undo and redo close the open step, so later typing starts a
    // new one.
    m_open = false;
    return m_steps[--m_done];
}

EditHistory::Step &EditHistory::redo()
{
    m_open = false;
    return m_steps[m_done++];
}
