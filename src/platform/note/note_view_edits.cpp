#include "platform/note/note_selection_mime.h"
#include "platform/note/note_text_copy.h"
#include "platform/note/note_view.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>

namespace {

// Typed text that goes into the note, as a plain text box takes it: printable and private-use
// characters and tabs. Ctrl or Ctrl+Shift make a shortcut, but Ctrl+Alt is AltGr on some
// keyboards, and joiners and direction marks are typed with Ctrl+Shift.
bool isTypedText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const char32_t first = text.toUcs4().value(0);
    if (QChar::category(first) == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return first == U'\t' || QChar::isPrint(first) ||
           QChar::category(first) == QChar::Other_PrivateUse;
}

} // namespace

QString NoteView::text() const
{
    // The share leaves the gap at the end; it comes back to the caret once the reader is done.
    m_gapFollower.follow();
    return m_buffer.text();
}

// The clipboard's copy is of the text as it was when copied.
void NoteView::finishCopy()
{
    if (m_copy)
        m_copy->finish();
}

void NoteView::applyStep(qsizetype pos, qsizetype removeCount, QStringView insert)
{
    finishCopy();
    const qsizetype first = std::max<qsizetype>(0, m_buffer.lineOf(pos) - 1);
    const qsizetype oldLast = m_buffer.lineOf(pos + removeCount);
    const qsizetype oldCount = m_buffer.lineCount();
    const QString removed = QAccessible::isActive() ? m_buffer.text(pos, removeCount) : QString();
    m_rows.reserve(m_buffer, first, oldLast, insert.size());
    // Inserting first, the only step that takes much memory, leaves the text whole if it fails.
    m_buffer.insert(pos + removeCount, insert);
    m_buffer.remove(pos, removeCount);
    ++m_edits;
    m_rows.update(m_buffer, first, oldLast, oldLast + m_buffer.lineCount() - oldCount);
    forgetLayouts();
    updateScrollBars();
    viewport()->update();
    announceEdit(pos, removed, insert);
    emit textChanged();
}

// Takes other's text and leaves it this view's; no copy, whatever the size.
void NoteView::swapText(TextBuffer &other)
{
    // The rows are found before anything changes, so a failure to keep them changes nothing.
    NoteRows rows;
    rows.reset(other);
    finishCopy();
    std::swap(m_buffer, other);
    m_rows = std::move(rows);
    ++m_edits;
    forgetLayouts();
    updateScrollBars();
    viewport()->update();
    // Announced as new content, as a new document is, rather than as the whole text.
    announceNewText();
    emit textChanged();
}

void NoteView::replace(qsizetype from, qsizetype to, QStringView with, EditHistory::Kind kind)
{
    if (from == to && with.isEmpty())
        return;
    // Every copy the edit needs is made before the text changes; a failed one changes nothing.
    try {
        if (from == 0 && to == size() && kind == EditHistory::Kind::Other) {
            EditHistory::Step step{0, {}, {}, std::make_unique<TextBuffer>(with.toString())};
            EditHistory::Entry entry = m_history.prepare(std::move(step), kind);
            swapText(*entry.step.other);
            m_history.record(std::move(entry));
        } else {
            EditHistory::Entry entry =
                m_history.prepare({from, m_buffer.text(from, to - from), with.toString()}, kind);
            applyStep(from, to - from, with);
            m_history.record(std::move(entry));
        }
    } catch (const std::bad_alloc &) {
        QApplication::beep();
        return;
    }
    caretAfterEdit(from + with.size());
}

void NoteView::caretAfterEdit(qsizetype end)
{
    // Text that ends in CR before an LF, or that joins a CR and an LF, makes one break of them;
    // the caret goes past it.
    m_anchor = m_cursor = snapped(end, true);
    m_caretAtRowEnd = false;
    m_preferredX = -1;
    ensureCursorVisible();
    emit cursorPositionChanged();
    announceCaret();
}

void NoteView::replaceSelection(QStringView with, EditHistory::Kind kind)
{
    replace(std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor), with, kind);
}

void NoteView::undo()
{
    if (m_history.canUndo())
        stepHistory(true);
}

void NoteView::redo()
{
    if (m_history.canRedo())
        stepHistory(false);
}

void NoteView::stepHistory(bool back)
{
    EditHistory::Step &step = back ? m_history.undo() : m_history.redo();
    const QString &now = back ? step.removed : step.inserted;
    const QString &gone = back ? step.inserted : step.removed;
    try {
        if (step.other)
            swapText(*step.other);
        else
            applyStep(step.pos, gone.size(), now);
    } catch (const std::bad_alloc &) {
        // The step stays where it was, to be tried again.
        if (back)
            m_history.redo();
        else
            m_history.undo();
        QApplication::beep();
        return;
    }
    caretAfterEdit(step.other ? size() : step.pos + now.size());
}

void NoteView::copy() const
{
    if (m_anchor == m_cursor)
        return;
    try {
        const qsizetype from = std::min(m_anchor, m_cursor);
        auto *copy = new NoteTextCopy(this, from, std::max(m_anchor, m_cursor) - from);
        m_copy = copy;
        QGuiApplication::clipboard()->setMimeData(copy);
    } catch (const std::bad_alloc &) {
        QApplication::beep();
    }
}

void NoteView::cut()
{
    if (m_anchor == m_cursor)
        return;
    copy();
    replaceSelection({}, EditHistory::Kind::Other);
}

void NoteView::paste()
{
    pasteFrom(QClipboard::Clipboard);
}

void NoteView::pasteFrom(QClipboard::Mode mode)
{
    // The pasted text keeps its own line ends.
    QString text;
    try {
        // As the offer's own string where it has one, not through UTF-8 and back.
        const QMimeData *offered = QGuiApplication::clipboard()->mimeData(mode);
        if (offered && offered->hasText())
            text = offered->text();
    } catch (const std::bad_alloc &) {
        QApplication::beep();
        return;
    }
    if (!text.isEmpty())
        replaceSelection(text, EditHistory::Kind::Other);
}

void NoteView::selectAll()
{
    m_anchor = 0;
    moveCursor(size(), true);
}

void NoteView::deleteSelected()
{
    if (m_anchor != m_cursor)
        replaceSelection({}, EditHistory::Kind::Other);
}

QMimeData *NoteView::createMimeDataFromSelection() const
{
    return new NoteSelectionMime(this);
}

// Offered, not copied: a client that asks gets the text then.
void NoteView::shareSelection() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection())
        clipboard->setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
}

bool NoteView::editKey(QKeyEvent *event)
{
    using Kind = EditHistory::Kind;
    const bool selection = m_anchor != m_cursor;
    if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::InsertParagraphSeparator) ||
               event->matches(QKeySequence::InsertLineSeparator)) {
        // Every typed line end is CR LF, the end a saved document's own lines mostly have.
        replaceSelection(u"\r\n", Kind::Other);
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        if (selection)
            replaceSelection({}, Kind::Other);
        else
            replace(stepFrom(m_cursor, false, Unit::Word), m_cursor, {}, Kind::Other);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        if (selection)
            replaceSelection({}, Kind::Other);
        else
            replace(m_cursor, stepFrom(m_cursor, true, Unit::Word), {}, Kind::Other);
    } else if (event->matches(QKeySequence::Delete)) {
        if (selection)
            replaceSelection({}, Kind::Other);
        else
            replace(m_cursor, stepFrom(m_cursor, true, Unit::Character), {}, Kind::Delete);
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
        if (selection) {
            replaceSelection({}, Kind::Other);
        } else if (m_cursor > 0) {
            // Back over one code point, as a plain text box does, or over a whole line end.
            const qsizetype line = m_buffer.lineOf(m_cursor);
            qsizetype from = m_cursor - 1;
            if (m_cursor == m_buffer.lineStart(line))
                from = m_buffer.lineEnd(line - 1);
            else if (m_buffer.at(from).isLowSurrogate() && from > 0 &&
                     m_buffer.at(from - 1).isHighSurrogate())
                --from;
            replace(from, m_cursor, {}, Kind::Backspace);
        }
    } else if (isTypedText(event)) {
        replaceSelection(event->text(), selection ? Kind::Other : Kind::Typing);
    } else {
        return false;
    }
    return true;
}

void NoteView::keyPressEvent(QKeyEvent *event)
{
    if (moveKey(event) || editKey(event))
        event->accept();
    else
        QAbstractScrollArea::keyPressEvent(event);
}
