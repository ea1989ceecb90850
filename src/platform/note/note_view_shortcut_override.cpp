/*
 * Keeps editing keys from the window's shortcuts: on a ShortcutOverride event, typing, an
 * unmodified editing key or a listed standard shortcut is accepted, so Qt delivers the key to the
 * view as a normal key press instead of firing a shortcut; every other event takes the scroll
 * area's usual path.
 */
#include "platform/note/note_view.h"

#include <QKeyEvent>

namespace {

// The keys a plain text box keeps from the window's shortcuts: typing and the editing keys
// without modifiers, and the standard editing and selecting shortcuts.
bool isEditingKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Keypad keys count as unmodified, so keypad digits and Enter stay typing keys.
    if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier ||
        modifiers == Qt::KeypadModifier) {
        // Qt's key codes below Key_Escape are the character keys, so any typed character is kept.
        if (event->key() < Qt::Key_Escape)
            return true;
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Delete:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Backspace:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Tab:
            return true;
        default:
            return false;
        }
    }
    // Keys with other modifiers are kept only when they match one of these standard sequences.
    static const QKeySequence::StandardKey kept[] = {
        QKeySequence::Copy,
        QKeySequence::Paste,
        QKeySequence::Cut,
        QKeySequence::Redo,
        QKeySequence::Undo,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfBlock,
        QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,
        QKeySequence::SelectAll,
    };
    return std::any_of(std::begin(kept), std::end(kept),
                       [event](QKeySequence::StandardKey key) { return event->matches(key); });
}

} // namespace

bool NoteView::event(QEvent *event)
{
    // A ShortcutOverride event is always a QKeyEvent, which makes the cast valid.
    if (event->type() == QEvent::ShortcutOverride &&
        isEditingKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}
