/*
 * Gives screen readers a text and editable-text interface over a NoteView, created through a
 * factory registered once by install. As a friend of the view, it reads the buffer, rows, caret
 * and anchor directly, and it edits only through the view's replace. Offsets arriving from a
 * reader are ints and are clamped to the text before use. Character, word and sentence units come
 * from QTextBoundaryFinder run on a bounded window of the offset's line. The view's announce
 * methods, also here, tell readers and input methods of edits, new documents and caret or
 * selection moves.
 */
#include "platform/note/note_view_accessible.h"

#include "platform/note/note_view.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// How far around an offset its line is read to find the character, word or sentence there.
constexpr qsizetype characterWindow = 64;
// Each window spans this many units on either side of the offset, and never past its line: 64 for
// characters, 4096 for words, 16384 for sentences.
constexpr qsizetype wordWindow = 4096;
constexpr qsizetype sentenceWindow = 16384;

QAccessibleInterface *noteViewAccessible(const QString &className, QObject *object)
{
    auto *view = qobject_cast<NoteView *>(object);
    // The interface is made only when the class name asked about is NoteView's own and the object
    // really is a NoteView; for anything else the next factory is tried.
    if (view && className == QLatin1String(NoteView::staticMetaObject.className()))
        return new NoteViewAccessible(view);
    return nullptr;
}

} // namespace

NoteViewAccessible::NoteViewAccessible(NoteView *view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

void NoteViewAccessible::install()
{
    // The static's initializer runs once, so the factory is installed on the first call only.
    static const bool installed = (QAccessible::installFactory(noteViewAccessible), true);
    Q_UNUSED(installed);
}

NoteView *NoteViewAccessible::view() const
{
    // The object is always the view given to the constructor, so the static_cast holds.
    return static_cast<NoteView *>(object());
}

void *NoteViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State NoteViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.editable = true;
    state.focusable = true;
    state.selectableText = true;
    return state;
}

QString NoteViewAccessible::text(QAccessible::Text t) const
{
    // The value would be the whole document; a reader asks the text interface for parts.
    return t == QAccessible::Value ? QString() : QAccessibleWidget::text(t);
}

void NoteViewAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    const NoteView *v = view();
    // Only index 0 exists, and only when anchor and caret differ; otherwise the answer is the
    // empty range 0 to 0.
    if (selectionIndex != 0 || v->m_anchor == v->m_cursor) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = int(std::min(v->m_anchor, v->m_cursor));
    *endOffset = int(std::max(v->m_anchor, v->m_cursor));
}

int NoteViewAccessible::selectionCount() const
{
    return view()->m_anchor != view()->m_cursor ? 1 : 0;
}

void NoteViewAccessible::addSelection(int startOffset, int endOffset)
{
    // The view holds one selection; a new one takes its place.
    setSelection(0, startOffset, endOffset);
}

void NoteViewAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        setCursorPosition(cursorPosition());
}

void NoteViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        view()->setSelection(startOffset, endOffset);
}

int NoteViewAccessible::cursorPosition() const
{
    return int(view()->m_cursor);
}

void NoteViewAccessible::setCursorPosition(int position)
{
    view()->setSelection(position, position);
}

QString NoteViewAccessible::text(int startOffset, int endOffset) const
{
    const qsizetype size = view()->size();
    const qsizetype from = std::clamp<qsizetype>(startOffset, 0, size);
    // An end below the start clamps to the start, so a start of 5 with an end of 2 gives empty
    // text rather than failing.
    const qsizetype to = std::clamp<qsizetype>(endOffset, from, size);
    return view()->m_buffer.text(from, to - from);
}

int NoteViewAccessible::characterCount() const
{
    return int(view()->size());
}

void NoteViewAccessible::unitAt(qsizetype offset, QAccessible::TextBoundaryType type,
                                qsizetype &start, qsizetype &end) const
{
    const TextBuffer &buffer = view()->m_buffer;
    const qsizetype size = buffer.size();
    offset = std::clamp<qsizetype>(offset, 0, size);
    if (type == QAccessible::NoBoundary) {
        start = 0;
        end = size;
        return;
    }
    // A line is the document's line with its break, whatever rows the view shows it in.
    const qsizetype line = buffer.lineOf(offset);
    const qsizetype lineStart = buffer.lineStart(line);
    // The last line has no following start, so it ends at the text's end.
    const qsizetype nextLine = line + 1 < buffer.lineCount() ? buffer.lineStart(line + 1) : size;
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
        start = lineStart;
        end = nextLine;
        return;
    }
    QTextBoundaryFinder::BoundaryType kind = QTextBoundaryFinder::Grapheme;
    qsizetype window = characterWindow;
    if (type == QAccessible::WordBoundary) {
        kind = QTextBoundaryFinder::Word;
        window = wordWindow;
    } else if (type == QAccessible::SentenceBoundary) {
        kind = QTextBoundaryFinder::Sentence;
        window = sentenceWindow;
    }
    // For "hello world" as a line and offset 8 with words, the window is the whole line. The
    // finder, not at a boundary, goes back to 6 and then forward to 11, giving "world".
    const qsizetype from = std::max(lineStart, offset - window);
    const qsizetype to = std::min(nextLine, offset + window);
    const QString text = buffer.text(from, to - from);
    QTextBoundaryFinder finder(kind, text);
    finder.setPosition(offset - from);
    // At the window's end, the finder is not moved, and the unit is empty at the offset.
    if (offset < to && !finder.isAtBoundary())
        finder.toPreviousBoundary();
    start = from + std::max<qsizetype>(0, finder.position());
    const qsizetype next = offset < to ? finder.toNextBoundary() : -1;
    // When no boundary follows, the unit ends at the offset or at its start, whichever is later.
    end = next < 0 ? std::max(start, offset) : from + next;
}

QString NoteViewAccessible::unitText(qsizetype start, qsizetype end, int *startOffset,
                                     int *endOffset) const
{
    *startOffset = int(start);
    *endOffset = int(end);
    return view()->m_buffer.text(start, end - start);
}

QString NoteViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int *startOffset, int *endOffset) const
{
    qsizetype start = 0;
    qsizetype end = 0;
    unitAt(offset, boundaryType, start, end);
    return unitText(start, end, startOffset, endOffset);
}

QString NoteViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int *startOffset, int *endOffset) const
{
    const qsizetype pos = std::clamp<qsizetype>(offset, 0, view()->size());
    if (boundaryType == QAccessible::NoBoundary)
        return unitText(0, pos, startOffset, endOffset);
    qsizetype start = 0;
    qsizetype end = 0;
    unitAt(pos, boundaryType, start, end);
    // The first unit has nothing before it, so an empty range at 0 is returned.
    if (start == 0)
        return unitText(0, 0, startOffset, endOffset);
    // The unit before is the one that holds the unit's first position minus one.
    unitAt(start - 1, boundaryType, start, end);
    return unitText(start, end, startOffset, endOffset);
}

QString NoteViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int *startOffset, int *endOffset) const
{
    const qsizetype size = view()->size();
    const qsizetype pos = std::clamp<qsizetype>(offset, 0, size);
    if (boundaryType == QAccessible::NoBoundary)
        return unitText(pos, size, startOffset, endOffset);
    qsizetype start = 0;
    qsizetype end = 0;
    unitAt(pos, boundaryType, start, end);
    // When the unit reaches the text's end, nothing follows it, so an empty range at the end is
    // returned.
    if (end >= size)
        return unitText(size, size, startOffset, endOffset);
    unitAt(end, boundaryType, start, end);
    return unitText(start, end, startOffset, endOffset);
}

QRect NoteViewAccessible::characterRect(int offset) const
{
    const NoteView *v = view();
    const qsizetype pos = std::clamp<qsizetype>(offset, 0, v->size());
    const qsizetype row = v->m_rows.rowOf(v->m_buffer, pos);
    const QRect caret = v->rowCursorRect(row, pos);
    int left = caret.x();
    // At a row's end there is no next character, so the box is an average character wide.
    int right = left + v->fontMetrics().averageCharWidth();
    if (pos < v->m_rows.row(v->m_buffer, row).end) {
        // A right-to-left character ends left of where it starts.
        const int after = v->rowCursorRect(row, pos + 1).x();
        right = std::max(left, after);
        left = std::min(caret.x(), after);
    }
    // Readers expect screen coordinates, so the box is mapped from the viewport to global.
    const QPoint topLeft = v->viewport()->mapToGlobal(QPoint(left, caret.y()));
    return QRect(topLeft, QSize(std::max(1, right - left), caret.height()));
}

int NoteViewAccessible::offsetAtPoint(const QPoint &point) const
{
    const NoteView *v = view();
    const QPoint local = v->viewport()->mapFromGlobal(point);
    // Points outside the viewport give -1 rather than the nearest position.
    if (!v->viewport()->rect().contains(local))
        return -1;
    return int(v->positionAt(local));
}

void NoteViewAccessible::scrollToSubstring(int startIndex, int)
{
    NoteView *v = view();
    const qsizetype pos = std::clamp<qsizetype>(startIndex, 0, v->size());
    const qsizetype row = v->m_rows.rowOf(v->m_buffer, pos);
    QScrollBar *vertical = v->verticalScrollBar();
    // A row off screen is scrolled to the top; a visible row leaves the vertical position alone.
    if (row < vertical->value() || row >= vertical->value() + v->visibleRows())
        vertical->setValue(int(row));
    const QRect rect = v->rowCursorRect(row, pos);
    // rowCursorRect may have laid the row out and widened m_widestRow, so the range is refreshed
    // before scrolling horizontally.
    v->updateScrollBars();
    if (rect.left() < 0 || rect.right() > v->viewport()->width()) {
        QScrollBar *horizontal = v->horizontalScrollBar();
        // Shifting by the position's x less half the width brings the start of the substring to
        // the viewport's middle.
        horizontal->setValue(horizontal->value() + rect.left() - v->viewport()->width() / 2);
    }
}

QString NoteViewAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    // Plain text: no attributes anywhere.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void NoteViewAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, {});
}

void NoteViewAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void NoteViewAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    NoteView *v = view();
    // Offsets may come in either order and out of range; they are ordered and clamped before the
    // edit goes through the view's one replace path, as typing does.
    const qsizetype from = std::clamp<qsizetype>(std::min(startOffset, endOffset), 0, v->size());
    const qsizetype to = std::clamp<qsizetype>(std::max(startOffset, endOffset), 0, v->size());
    v->replace(from, to, text, EditHistory::Kind::Other);
}

void NoteView::announceEdit(qsizetype pos, const QString &removed, QStringView inserted)
{
    if (!QAccessible::isActive())
        return;
    // An edit that both removes and inserts nothing still sends an insert event, with empty text.
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(this, int(pos), inserted.toString());
        QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, int(pos), removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(this, int(pos), removed, inserted.toString());
        QAccessible::updateAccessibility(&event);
    }
}

void NoteView::announceNewText()
{
    // The reset happens even with no reader active, so the next announceCaret compares against the
    // new document's caret at 0.
    m_announcedCursor = m_announcedAnchor = 0;
    if (!QAccessible::isActive())
        return;
    // A new document is announced as new, not as its whole text: a reader asks for the parts
    // it reads.
    QAccessibleEvent changed(this, QAccessible::DocumentContentChanged);
    QAccessible::updateAccessibility(&changed);
    QAccessibleTextCursorEvent cursor(this, 0);
    QAccessible::updateAccessibility(&cursor);
}

void NoteView::announceCaret()
{
    const qsizetype oldStart = std::min(m_announcedAnchor, m_announcedCursor);
    const qsizetype oldEnd = std::max(m_announcedAnchor, m_announcedCursor);
    const qsizetype start = std::min(m_anchor, m_cursor);
    const qsizetype end = std::max(m_anchor, m_cursor);
    // A move of a bare caret from 5 to 8 is not a selection change, since both old and new
    // selections are empty; it counts only as a cursor move. A selection from 2 to 5 that stays 2
    // to 5 counts as no change either.
    const bool selectionChanged =
        (oldStart != oldEnd || start != end) && (oldStart != start || oldEnd != end);
    const bool cursorMoved = m_cursor != m_announcedCursor;
    // The record is updated before any early return, so the next call compares against this state
    // whether or not events were sent.
    m_announcedCursor = m_cursor;
    m_announcedAnchor = m_anchor;
    if (!selectionChanged && !cursorMoved)
        return;
    // A caret moved away from a composition drops it, as the input method is told.
    if (!m_preedit.isEmpty()) {
        m_preedit.clear();
        m_preeditCursor = 0;
        forgetLayouts();
        QGuiApplication::inputMethod()->reset();
    }
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    if (!QAccessible::isActive())
        return;
    if (selectionChanged) {
        QAccessibleTextSelectionEvent event(this, int(start), int(end));
        event.setCursorPosition(int(m_cursor));
        QAccessible::updateAccessibility(&event);
    }
    if (cursorMoved) {
        QAccessibleTextCursorEvent event(this, int(m_cursor));
        QAccessible::updateAccessibility(&event);
    }
}
