#pragma once

#include "platform/note/text_buffer.h"

#include <QString>

#include <memory>
#include <vector>

// The note view's undo and redo: each step holds the exact text it removed and inserted, so
// undoing restores every character and line end as it was. Consecutive typing, Backspace or
// Delete grow one step while each continues where the last left off, as a plain text box
// groups them; undo and redo end the step.
class EditHistory {
public:
    enum class Kind { Typing, Backspace, Delete, Other };

    struct Step {
        qsizetype pos;
        QString removed;
        QString inserted;
        // An edit of the whole text keeps the other whole buffer instead of copies: undo and
        // redo swap it with the view's, whatever the text's size.
        std::unique_ptr<TextBuffer> other = {};
    };

    // A step ready to record, merged with the last one where it continues it.
    struct Entry {
        Step step;
        Kind kind;
        bool merged;
    };

    void clear();
    // Takes all the memory that recording the step needs; may throw std::bad_alloc and then
    // changes nothing. Called before the edit, so that record() cannot fail after it.
    Entry prepare(Step step, Kind kind);
    void record(Entry entry) noexcept;

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < qsizetype(m_steps.size()); }
    // The step to undo or redo; the caller applies it.
    Step &undo();
    Step &redo();

private:
    std::vector<Step> m_steps;
    qsizetype m_done = 0;
    Kind m_lastKind = Kind::Other;
    bool m_open = false;
};
