/*
 * Answers clipboard and drag queries by checking, on each query, that the view's anchor, cursor
 * and edit count still match those recorded at construction. Only while they match is the selected
 * text read from the view.
 */
#include "platform/note/note_selection_mime.h"

#include "platform/note/note_view.h"

namespace {

const QString plainText = QStringLiteral("text/plain");

} // namespace

NoteSelectionMime::NoteSelectionMime(const NoteView *view)
    : m_view(view)
    , m_anchor(view->anchorPosition())
    , m_cursor(view->cursorPosition())
    , m_edits(view->editCount())
{
}

bool NoteSelectionMime::isCurrent() const
{
    return m_view && m_view->anchorPosition() == m_anchor && m_view->cursorPosition() == m_cursor &&
           m_view->editCount() == m_edits;
}

bool NoteSelectionMime::hasFormat(const QString &mimeType) const
{
    return mimeType == plainText && isCurrent();
}

QStringList NoteSelectionMime::formats() const
{
    return isCurrent() ? QStringList{plainText} : QStringList{};
}

QVariant NoteSelectionMime::retrieveData(const QString &mimeType, QMetaType) const
{
    if (mimeType != plainText || !isCurrent())
        return {};
    // If the selected text cannot be allocated, the client gets an empty variant instead of an
    // exception.
    try {
        return m_view->selectedText();
    } catch (const std::bad_alloc &) {
        return {};
    }
}
