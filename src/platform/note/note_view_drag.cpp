#include "platform/note/note_selection_mime.h"
#include "platform/note/note_view.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

// A drag held over the view scrolls it while it stays this near an edge, as in a plain text
// box: the part of the viewport where it does not.
QRect awayFromEdges(QRect area)
{
    const int across = std::min(area.width() / 3, 20);
    const int down = std::min(area.height() / 3, 20);
    return area.adjusted(across, down, -across, -down);
}

} // namespace

// A press on a selected character may start a drag of the selection, as in a plain text box;
// until the mouse moves far enough, the selection stays.
bool NoteView::pressOnSelection(QMouseEvent *event)
{
    const qsizetype from = std::min(m_anchor, m_cursor);
    const qsizetype to = std::max(m_anchor, m_cursor);
    const QPoint point = event->position().toPoint();
    if (from == to || (event->modifiers() & Qt::ShiftModifier))
        return false;
    const qreal top = rowOrigin(firstVisibleRow()).y();
    const qsizetype row = firstVisibleRow() + qsizetype((point.y() - top) / rowHeight());
    if (point.y() < top || row >= m_rows.count())
        return false;
    const QTextLine line = rowLayout(row).lineAt(0);
    const qreal x = point.x() - rowOrigin(row).x();
    if (x < 0 || x > line.naturalTextWidth())
        return false;
    const qsizetype pos =
        m_rows.row(m_buffer, row).start + line.xToCursor(x, QTextLine::CursorOnCharacter);
    if (pos < from || pos >= to)
        return false;
    m_mayDrag = true;
    m_pressPoint = point;
    return true;
}

bool NoteView::moveToDrag(QMouseEvent *event)
{
    if (!m_mayDrag)
        return false;
    if ((event->position().toPoint() - m_pressPoint).manhattanLength() >=
        QApplication::startDragDistance()) {
        m_mayDrag = false;
        startDrag();
    }
    return true;
}

// A press on the selection and a release with no drag between is a click.
bool NoteView::releaseWithoutDrag(QMouseEvent *event)
{
    if (!m_mayDrag)
        return false;
    m_mayDrag = false;
    moveCursor(positionAt(event->position().toPoint()), false);
    return true;
}

void NoteView::startDrag()
{
    auto *drag = new QDrag(this);
    drag->setMimeData(createMimeDataFromSelection());
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // A move into another window takes the text from here; one within was done by the drop.
    if (action == Qt::MoveAction && drag->target() != viewport() && drag->target() != this)
        deleteSelected();
}

void NoteView::showDropCaret(QPoint point)
{
    m_dropCaret = point.x() < 0 ? -1 : snapped(positionAt(point));
    viewport()->update();
}

void NoteView::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void NoteView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_mousePoint = event->position().toPoint();
    showDropCaret(m_mousePoint);
    if (awayFromEdges(viewport()->rect()).contains(m_mousePoint))
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start(100, this);
}

void NoteView::dragLeaveEvent(QDragLeaveEvent *)
{
    m_autoScroll.stop();
    showDropCaret({-1, -1});
}

// A drop from outside inserts the text with its own line ends. The view's own selection
// dropped elsewhere in it moves as one edit over the span between, so one undo restores both
// places; dropped onto itself, it stays.
void NoteView::dropEvent(QDropEvent *event)
{
    m_autoScroll.stop();
    showDropCaret({-1, -1});
    const QMimeData *dropped = event->mimeData();
    const auto *ours = qobject_cast<const NoteSelectionMime *>(dropped);
    const bool fromHere = ours && ours->view() == this && ours->isCurrent();
    const qsizetype from = std::min(m_anchor, m_cursor);
    const qsizetype to = std::max(m_anchor, m_cursor);
    const qsizetype pos = snapped(positionAt(event->position().toPoint()));
    if (!dropped->hasText() || (fromHere && pos >= from && pos <= to)) {
        event->ignore();
        return;
    }
    const quint64 edits = m_edits;
    qsizetype caret = pos;
    try {
        if (fromHere && event->dropAction() == Qt::MoveAction) {
            const QString moved = selectedText();
            if (pos < from) {
                replace(pos, to, moved + m_buffer.text(pos, from - pos), EditHistory::Kind::Other);
                caret = pos + moved.size();
            } else {
                replace(from, pos, m_buffer.text(to, pos - to) + moved, EditHistory::Kind::Other);
            }
        } else {
            const QString text = dropped->text();
            replace(pos, pos, text, EditHistory::Kind::Other);
            caret = pos + text.size();
        }
    } catch (const std::bad_alloc &) {
        QApplication::beep();
    }
    if (m_edits == edits) {
        event->ignore();
        return;
    }
    moveCursor(snapped(caret, true), false);
    event->acceptProposedAction();
    if (fromHere)
        event->setDropAction(Qt::MoveAction);
}

// While the mouse is held outside, the selection follows it a row or a step a tick; while a
// drag is held near an edge (it shows a drop caret), the drop caret does.
void NoteView::autoScroll()
{
    const bool dropping = m_dropCaret >= 0;
    if (!m_dragging && !dropping) {
        m_autoScroll.stop();
        return;
    }
    const QRect area = dropping ? awayFromEdges(viewport()->rect()) : viewport()->rect();
    QScrollBar *vertical = verticalScrollBar();
    QScrollBar *horizontal = horizontalScrollBar();
    if (m_mousePoint.y() < area.top())
        vertical->setValue(vertical->value() - 1);
    else if (m_mousePoint.y() > area.bottom())
        vertical->setValue(vertical->value() + 1);
    if (m_mousePoint.x() < area.left())
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
    else if (m_mousePoint.x() > area.right())
        horizontal->setValue(horizontal->value() + horizontal->singleStep());
    if (dropping)
        showDropCaret(m_mousePoint);
    else
        followMouse(m_mousePoint);
}
