#include "platform/note/note_view.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>

namespace {

// How far around a position its line is read to find the next grapheme or word boundary.
constexpr qsizetype characterWindow = 64;
constexpr qsizetype wordWindow = 4096;

} // namespace

bool NoteView::isRightToLeft(qsizetype pos) const
{
    return rowLayout(m_rows.rowOf(m_buffer, pos)).textOption().textDirection() == Qt::RightToLeft;
}

// The next or previous grapheme or word boundary in the text; a line's break is one step,
// CR LF included. Read from the line around pos, so a row's edge is no boundary.
qsizetype NoteView::stepFrom(qsizetype pos, bool forward, Unit unit) const
{
    const qsizetype line = m_buffer.lineOf(pos);
    const qsizetype lineStart = m_buffer.lineStart(line);
    const qsizetype lineEnd = m_buffer.lineEnd(line);
    if (forward && pos >= lineEnd)
        return line + 1 < m_buffer.lineCount() ? m_buffer.lineStart(line + 1) : pos;
    if (!forward && pos <= lineStart)
        return line > 0 ? m_buffer.lineEnd(line - 1) : pos;
    const qsizetype window = unit == Unit::Word ? wordWindow : characterWindow;
    const qsizetype from = std::max(lineStart, pos - window);
    const qsizetype to = std::min(lineEnd, pos + window);
    const QTextLayout layout(m_buffer.text(from, to - from), font());
    const auto mode = unit == Unit::Word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    const int at = int(pos - from);
    return from + (forward ? layout.nextCursorPosition(at, mode)
                           : layout.previousCursorPosition(at, mode));
}

// The position rows down (or up, if negative) from the caret, aiming at the remembered x.
qsizetype NoteView::rowStepFrom(qsizetype rows)
{
    const qsizetype pos = m_cursor;
    const qsizetype row = caretRow();
    if (m_preferredX < 0) {
        const NoteRows::Row place = m_rows.row(m_buffer, row);
        m_preferredX = rowLayout(row).lineAt(0).cursorToX(int(pos - place.start));
    }
    const qsizetype target = std::clamp<qsizetype>(row + rows, 0, m_rows.count() - 1);
    if (target == row)
        return pos;
    const NoteRows::Row place = m_rows.row(m_buffer, target);
    return place.start + rowLayout(target).lineAt(0).xToCursor(m_preferredX);
}

void NoteView::moveCursor(qsizetype pos, bool keepAnchor, bool keepX, bool atRowEnd)
{
    m_caretAtRowEnd = atRowEnd;
    if (!keepX)
        m_preferredX = -1;
    const bool moved = pos != m_cursor;
    m_cursor = pos;
    if (!keepAnchor)
        m_anchor = pos;
    if (m_anchor != m_cursor)
        shareSelection();
    m_caretShown = hasFocus();
    // The caret shows at once where it lands.
    if (m_blink.isActive())
        m_blink.start(QGuiApplication::styleHints()->cursorFlashTime() / 2, this);
    ensureCursorVisible();
    viewport()->update();
    if (moved)
        emit cursorPositionChanged();
    announceCaret();
}

bool NoteView::moveKey(QKeyEvent *event)
{
    struct Move {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
    };
    enum Where {
        Left,
        Right,
        WordLeft,
        WordRight,
        Up,
        Down,
        PageUp,
        PageDown,
        Home,
        End,
        Top,
        Bottom
    };
    static const Move moves[] = {
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar},
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument},
    };
    int where = -1;
    bool select = false;
    for (int i = 0; i < int(std::size(moves)) && where < 0; ++i) {
        if (event->matches(moves[i].move))
            where = i;
        else if (event->matches(moves[i].select))
            where = i, select = true;
    }
    if (where < 0)
        return false;

    // Left and Right follow the reading order of a right-to-left line.
    const bool rightToLeft = where <= WordRight && isRightToLeft(m_cursor);
    const bool forward = (where == Right || where == WordRight) != rightToLeft;
    const NoteRows::Row row = m_rows.row(m_buffer, caretRow());
    qsizetype pos = m_cursor;
    bool keepX = false;
    switch (Where(where)) {
    case Left:
    case Right:
        // Without Shift, an arrow first drops the selection at its own side.
        if (m_anchor != m_cursor && !select)
            pos = forward ? std::max(m_anchor, m_cursor) : std::min(m_anchor, m_cursor);
        else
            pos = stepFrom(m_cursor, forward, Unit::Character);
        break;
    case WordLeft:
    case WordRight:
        pos = stepFrom(m_cursor, forward, Unit::Word);
        break;
    case Up:
    case Down: {
        pos = rowStepFrom(where == Up ? -1 : 1);
        const qsizetype caret = caretRow();
        // Up on the first row or Down on the last is no move and keeps the selection; with
        // Shift it selects on to the document's end.
        if (select && caret == (where == Up ? 0 : m_rows.count() - 1)) {
            pos = where == Up ? 0 : size();
            break;
        }
        if (pos == m_cursor)
            return true;
        keepX = true;
        break;
    }
    case PageUp:
    case PageDown: {
        const int page = visibleRows();
        pos = rowStepFrom(where == PageUp ? -page : page);
        QScrollBar *vertical = verticalScrollBar();
        vertical->setValue(vertical->value() + (where == PageUp ? -page : page));
        if (pos == m_cursor)
            return true;
        keepX = true;
        break;
    }
    case Home:
        pos = row.start;
        break;
    case End:
        pos = row.end;
        break;
    case Top:
        pos = 0;
        break;
    case Bottom:
        pos = size();
        break;
    }
    moveCursor(pos, select, keepX, where == End);
    return true;
}

// The word at pos, or the run of signs there, as a plain text box selects it on a double click:
// back to the word's start, then on over letters or over signs.
void NoteView::wordAt(qsizetype pos, qsizetype &start, qsizetype &end) const
{
    const qsizetype line = m_buffer.lineOf(pos);
    const qsizetype lineStart = m_buffer.lineStart(line);
    const qsizetype lineEnd = m_buffer.lineEnd(line);
    const qsizetype from = std::max(lineStart, pos - wordWindow);
    const qsizetype to = std::min(lineEnd, pos + wordWindow);
    const QString text = m_buffer.text(from, to - from);
    const QTextLayout layout(text, font());
    const auto isSign = [&](int i) {
        return QStringView(u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\").contains(text.at(i));
    };
    const int length = int(text.size());
    int at = int(pos - from);
    if (at > 0 && !(at == length && (text.at(at - 1).isSpace() || isSign(at - 1))))
        at = layout.previousCursorPosition(at < length ? at + 1 : at, QTextLayout::SkipWords);
    start = from + at;
    if (at < length && isSign(at)) {
        for (++at; at < length && isSign(at); ++at) {
        }
    } else {
        for (; at < length && !text.at(at).isSpace() && !isSign(at); ++at) {
        }
    }
    end = from + at;
}
