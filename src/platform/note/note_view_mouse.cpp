/*
 * Turns left-button presses, double and triple clicks, moves and releases into caret moves and
 * selections, and middle clicks into pastes of the selection clipboard. A double click records the
 * word's bounds and starts a timer; a third press while it runs selects the whole line. Those
 * recorded bounds, or -1 when there are none, let followMouse keep the word or line selected while
 * dragging. Presses on an existing selection are handed to the drag code first. While the pointer
 * is outside the viewport, a timer keeps scrolling and selecting.
 */
#include "platform/note/note_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include <algorithm>

void NoteView::mousePressEvent(QMouseEvent *event)
{
    const qsizetype pos = positionAt(event->position().toPoint());
    if (event->button() == Qt::MiddleButton) {
        // The caret first collapses at the click point, so the pasted text goes there rather than
        // over the selection.
        if (QGuiApplication::clipboard()->supportsSelection()) {
            moveCursor(pos, false);
            pasteFrom(QClipboard::Selection);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A third press counts only while the double click's timer runs and the pointer is within the
    // drag distance; a press after the interval is an ordinary one.
    const bool third = m_tripleClick.isActive() &&
                       (event->position().toPoint() - m_tripleClickPoint).manhattanLength() <
                           QApplication::startDragDistance();
    m_tripleClick.stop();
    // A triple click wins over starting a drag, since the double click just selected the text
    // under the pointer.
    if (!third && pressOnSelection(event))
        return;
    m_dragging = true;
    if (third) {
        // The line with its break, as a plain text box selects a paragraph.
        const qsizetype line = m_buffer.lineOf(pos);
        m_selectedUnitStart = m_buffer.lineStart(line);
        // On the last line there is no next line start, so the selection runs to the end of the
        // text.
        m_selectedUnitEnd =
            line + 1 < m_buffer.lineCount() ? m_buffer.lineStart(line + 1) : m_buffer.size();
        m_anchor = m_selectedUnitStart;
        moveCursor(m_selectedUnitEnd, true);
        return;
    }
    // -1 tells followMouse that no word or line is held, so it extends from the anchor alone.
    m_selectedUnitStart = m_selectedUnitEnd = -1;
    moveCursor(pos, event->modifiers() & Qt::ShiftModifier);
}

void NoteView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    m_dragging = true;
    wordAt(positionAt(event->position().toPoint()), m_selectedUnitStart, m_selectedUnitEnd);
    m_anchor = m_selectedUnitStart;
    moveCursor(m_selectedUnitEnd, true);
    m_tripleClickPoint = event->position().toPoint();
    m_tripleClick.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
}

void NoteView::mouseMoveEvent(QMouseEvent *event)
{
    // A move during a press on the selection goes to the drag code and leaves the selection
    // unchanged.
    if (moveToDrag(event) || !m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    followMouse(event->position().toPoint());
}

// Selects to the mouse; outside the viewport, the timer scrolls on while it stays there.
void NoteView::followMouse(QPoint point)
{
    m_mousePoint = point;
    if (viewport()->rect().contains(point))
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start(100, this);
    const QRect area = viewport()->rect();
    // Clamped so a point outside still selects up to the edge while the timer scrolls more text
    // in.
    const qsizetype pos = positionAt(QPoint(std::clamp(point.x(), area.left(), area.right()),
                                            std::clamp(point.y(), area.top(), area.bottom())));
    if (m_selectedUnitStart < 0) {
        moveCursor(pos, true);
        return;
    }
    // Dragging after a double or triple click keeps the word or line first selected.
    if (pos < m_selectedUnitStart) {
        m_anchor = m_selectedUnitEnd;
        moveCursor(pos, true);
    } else {
        m_anchor = m_selectedUnitStart;
        moveCursor(std::max(pos, m_selectedUnitEnd), true);
    }
}

void NoteView::mouseReleaseEvent(QMouseEvent *event)
{
    // A release with no drag after a press on the selection acts as a click and places the caret
    // there.
    if (event->button() != Qt::LeftButton || releaseWithoutDrag(event))
        return;
    m_dragging = false;
    m_autoScroll.stop();
}
