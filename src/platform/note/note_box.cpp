/*
 * Handles the note box's editing keys and clipboard transfers so that the break kind stored in
 * each block survives editing. When the box is editable, keyPressEvent tries Backspace, Delete and
 * Enter first and hands every other key, and any it declines, to QPlainTextEdit. Copying builds
 * the selected text with textBetween, and pasting goes through insertWithOwnBreaks on the current
 * cursor.
 */
#include "platform/note/note_box.h"

#include "platform/note/block_breaks.h"
#include "platform/wait/background_wait.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

NoteBox::NoteBox(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_wait(std::make_shared<BackgroundWait>())
{
}

NoteBox::~NoteBox() = default;

void NoteBox::setBackgroundWait(std::shared_ptr<BackgroundWait> wait)
{
    m_wait = std::move(wait);
}

void NoteBox::keyPressEvent(QKeyEvent *event)
{
    if (!isReadOnly()) {
        // Any modifier other than Shift disqualifies the key, so combinations such as
        // Ctrl+Backspace keep the base handling.
        const bool backspace =
            event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
        // A false result away from a segment boundary lets the key fall through to the base
        // handler below.
        if ((backspace || event->matches(QKeySequence::Delete)) &&
            deleteAcrossSegments(backspace)) {
            event->accept();
            return;
        }
        if (event->matches(QKeySequence::InsertParagraphSeparator)) {
            // A typed break is the block's own, not a copy of the break before the line.
            QTextCursor cursor = textCursor();
            // One edit block, so that removing the selection and adding the break undo as a single
            // step.
            cursor.beginEditBlock();
            cursor.removeSelectedText();
            cursor.insertBlock(blockFormatFor(BlockBreak::Typed));
            cursor.endEditBlock();
            setTextCursor(cursor);
            ensureCursorVisible();
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

// At a segment boundary the character to delete is in the neighbouring segment; any empty
// segments between are passed over. False when the cursor is not at a boundary.
bool NoteBox::deleteAcrossSegments(bool backwards)
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return false;
    const auto atBoundary = [&cursor, backwards] {
        return backwards
                   ? cursor.atBlockStart() && blockBreak(cursor.block()) == BlockBreak::Segment
                   : cursor.atBlockEnd() && cursor.block().next().isValid() &&
                         blockBreak(cursor.block().next()) == BlockBreak::Segment;
    };
    if (!atBoundary())
        return false;
    // Going forward from the end of a block followed by an empty segment and then a segment with
    // text, the cursor moves twice and lands at the start of the second segment, so deleteChar
    // removes its first character.
    do
        cursor.movePosition(backwards ? QTextCursor::PreviousCharacter
                                      : QTextCursor::NextCharacter);
    while (atBoundary());
    if (backwards)
        cursor.deletePreviousChar();
    else
        cursor.deleteChar();
    ensureCursorVisible();
    return true;
}

QMimeData *NoteBox::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *mime = new QMimeData;
    mime->setText(textBetween(*document(), cursor.selectionStart(), cursor.selectionEnd()));
    return mime;
}

void NoteBox::insertFromMimeData(const QMimeData *source)
{
    // Read-only boxes and data without text keep the base behaviour.
    if (isReadOnly() || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    insertWithOwnBreaks(cursor, source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}
