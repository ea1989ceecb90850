/*
 * Lays out, paints and scrolls the note box one row at a time, each row a single unwrapped
 * QTextLayout. rowLayout builds layouts on demand into m_layouts, which is mutable because
 * painting, caret geometry and hit tests are const. m_widestRow grows as layouts are made, and the
 * horizontal scroll range catches up afterwards. The vertical scroll bar counts rows, not pixels,
 * so firstVisibleRow is its value. takeText is the one place a whole document is swapped in; it
 * resets caret, history, layouts and scrolling, then emits and announces.
 */
#include "platform/note/note_view.h"

#include "platform/note/note_view_accessible.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextOption>

#include <algorithm>

namespace {

// A plain text box's default margin around its text and distance between tab stops.
constexpr int margin = 4;
constexpr qreal tabStopDistance = 80;
// Rows laid out and kept between paints at most; enough for a tall screen and the rows the caret
// moves through.
constexpr std::size_t layoutsKept = 512;
// Rows kept beyond the screen's edges after a paint, for a scroll or a caret move by a row.
constexpr qsizetype rowsKeptAround = 4;

} // namespace

NoteView::NoteView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    // Installs the accessibility factory; install guards itself, so each new view calling it is
    // harmless.
    NoteViewAccessible::install();
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Builds rows for the initial empty buffer, so row lookups work before any text is set.
    m_rows.reset(m_buffer);
    // The gap follower is told of every caret move and text change; it reads the caret through the
    // lambda given to it in the header.
    connect(this, &NoteView::cursorPositionChanged, &m_gapFollower, &GapFollower::follow);
    connect(this, &NoteView::textChanged, &m_gapFollower, &GapFollower::follow);
}

NoteView::~NoteView()
{
    // As in takeText, finishCopy runs before the buffer changes, here before the buffer is
    // destroyed.
    finishCopy();
}

void NoteView::setText(QString text)
{
    // The buffer and its rows are built first and swapped in together, so the view never pairs
    // rows with the wrong text.
    TextBuffer buffer(std::move(text));
    NoteRows rows;
    rows.reset(buffer);
    takeText(std::move(buffer), std::move(rows));
}

TextBuffer NoteView::takeText(TextBuffer buffer, NoteRows rows)
{
    finishCopy();
    // After the swap the parameter holds the old buffer, which is what the caller gets back.
    std::swap(m_buffer, buffer);
    m_rows = std::move(rows);
    // Bumping the count marks every earlier offer of the selection as out of date.
    ++m_edits;
    // Undo steps refer to offsets in the old text, so none may survive into the new one.
    m_history.clear();
    m_cursor = m_anchor = 0;
    m_preedit.clear();
    m_preeditCursor = 0;
    m_caretAtRowEnd = false;
    // A fresh caret aims at the left edge, as a plain text box's does, until it moves.
    m_preferredX = 0;
    // The widest row is measured again as the new rows are laid out.
    m_widestRow = 0;
    forgetLayouts();
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    emit textChanged();
    emit cursorPositionChanged();
    // This also resets the announced caret and anchor to 0, matching the caret set above.
    announceNewText();
    return buffer;
}

void NoteView::setSelection(qsizetype anchor, qsizetype pos)
{
    m_anchor = snapped(anchor);
    moveCursor(snapped(pos), true);
}

// The nearest position at or before pos (or after, if forward) that is not inside CR LF or a
// surrogate pair.
qsizetype NoteView::snapped(qsizetype pos, bool forward) const
{
    // Out-of-range input is clamped first: -5 becomes 0, and size() + 3 becomes size().
    pos = std::clamp<qsizetype>(pos, 0, size());
    if (pos > 0 && pos < size()) {
        const QChar before = m_buffer.at(pos - 1);
        const QChar after = m_buffer.at(pos);
        // With text "a\r\nb", position 2 falls between CR and LF, so it moves back to 1, or
        // forward to 3 when forward is true.
        if ((before == u'\r' && after == u'\n') ||
            (before.isHighSurrogate() && after.isLowSurrogate()))
            pos += forward ? 1 : -1;
    }
    return pos;
}

QString NoteView::selectedText() const
{
    // The selection may run either way, so the lower of anchor and caret is taken as its start.
    const qsizetype from = std::min(m_anchor, m_cursor);
    return m_buffer.text(from, std::max(m_anchor, m_cursor) - from);
}

QTextLayout &NoteView::rowLayout(qsizetype row) const
{
    // The returned reference lives in m_layouts; it lasts until forgetLayouts, forgetHiddenLayouts
    // or the full-cache clear below drops that entry.
    auto kept = m_layouts.find(row);
    if (kept != m_layouts.end())
        return *kept->second;
    // When the cache is full it is emptied whole rather than trimmed, and it fills again from the
    // rows that are asked for.
    if (m_layouts.size() >= layoutsKept)
        m_layouts.clear();
    const NoteRows::Row place = m_rows.row(m_buffer, row);
    const QString text = m_buffer.text(place.start, place.end - place.start);
    auto layout = std::make_unique<QTextLayout>(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tabStopDistance);
    // The direction comes from the row's own text, so a row of right-to-left text lays out right
    // to left even inside a left-to-right document.
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    // showPreedit gets the layout before beginLayout, so whatever it sets on the layout is taken
    // into this layout.
    showPreedit(row, *layout);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    // With NoWrap and a million-pixel width, the whole row always fits in the one line; lineAt(0)
    // is therefore valid for every row.
    line.setLineWidth(1e6);
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    // The scroll bar learns of a wider row after the paint that found it.
    m_widestRow = std::max(m_widestRow, int(line.naturalTextWidth()) + 2 * margin + 1);
    return *(m_layouts[row] = std::move(layout));
}

void NoteView::forgetLayouts()
{
    m_layouts.clear();
}

// A layout holds far more than its row's text; once painted, only the rows on screen, a few
// around them and the caret's are worth their memory.
void NoteView::forgetHiddenLayouts()
{
    // With row 100 first on screen and 30 rows visible, rows 96 to 134 are kept, plus the caret's
    // row wherever it is.
    const qsizetype first = firstVisibleRow() - rowsKeptAround;
    const qsizetype last = firstVisibleRow() + visibleRows() + rowsKeptAround;
    const qsizetype caret = caretRow();
    for (auto kept = m_layouts.begin(); kept != m_layouts.end();) {
        if ((kept->first < first || kept->first > last) && kept->first != caret)
            kept = m_layouts.erase(kept);
        else
            ++kept;
    }
}

int NoteView::rowHeight() const
{
    // At least 1, because visibleRows, positionAt and paintEvent all divide by it.
    return std::max(1, fontMetrics().height());
}

int NoteView::firstVisibleRow() const
{
    return verticalScrollBar()->value();
}

int NoteView::visibleRows() const
{
    // A viewport 404 pixels high with 20-pixel rows shows (404 - 4) / 20 = 20 rows; only whole
    // rows count, and never fewer than one.
    return std::max(1, (viewport()->height() - margin) / rowHeight());
}

QPointF NoteView::rowOrigin(qsizetype row) const
{
    // The y is relative to the first visible row, so rows above it get negative origins.
    return QPointF(margin - horizontalScrollBar()->value(),
                   margin + qreal(row - firstVisibleRow()) * rowHeight());
}

QRect NoteView::cursorRect(qsizetype pos) const
{
    return rowCursorRect(m_rows.rowOf(m_buffer, pos), pos);
}

qsizetype NoteView::caretRow() const
{
    const qsizetype row = m_rows.rowOf(m_buffer, m_cursor);
    // A position where one row of a long line ends is also the next row's start. After End,
    // m_caretAtRowEnd keeps the caret on the earlier row, but only when that row belongs to the
    // same document line. For example, if row 5 spans 0 to 100 and row 6 starts at 100 on the same
    // line, caret 100 shows on row 5.
    if (!m_caretAtRowEnd || row == 0 || m_rows.row(m_buffer, row).start != m_cursor ||
        m_rows.row(m_buffer, row - 1).line != m_buffer.lineOf(m_cursor))
        return row;
    return row - 1;
}

QRect NoteView::rowCursorRect(qsizetype row, qsizetype pos) const
{
    const NoteRows::Row place = m_rows.row(m_buffer, row);
    const QTextLine line = rowLayout(row).lineAt(0);
    const QPointF origin = rowOrigin(row);
    // cursorToX takes the offset within the row, and the rectangle is one pixel wide and a full
    // row high.
    const qreal x = line.cursorToX(int(pos - place.start));
    return QRect(int(origin.x() + x), int(origin.y()), 1, rowHeight());
}

qsizetype NoteView::positionAt(QPoint point) const
{
    // A point above or below the text picks the first or last row rather than failing.
    const qsizetype row = std::clamp<qsizetype>(
        firstVisibleRow() + (point.y() - margin) / rowHeight(), 0, m_rows.count() - 1);
    const NoteRows::Row place = m_rows.row(m_buffer, row);
    const QPointF origin = rowOrigin(row);
    const QTextLine line = rowLayout(row).lineAt(0);
    // xToCursor gives the offset within the row, so the row's start is added back.
    return place.start + line.xToCursor(point.x() - origin.x());
}

void NoteView::updateScrollBars()
{
    const int rows = visibleRows();
    QScrollBar *vertical = verticalScrollBar();
    // With 1000 rows and 20 visible, the bar runs 0 to 980, so the last row can reach the bottom
    // but not the top; the int clamp covers row counts past its range.
    const qsizetype last = std::max<qsizetype>(0, m_rows.count() - rows);
    vertical->setRange(0, int(std::min<qsizetype>(last, std::numeric_limits<int>::max())));
    vertical->setPageStep(rows);
    vertical->setSingleStep(1);
    QScrollBar *horizontal = horizontalScrollBar();
    // Horizontal scrolling is in pixels, up to the widest row measured so far less the viewport's
    // width.
    horizontal->setRange(0, std::max(0, m_widestRow - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(fontMetrics().averageCharWidth() * 2);
}

void NoteView::ensureCursorVisible()
{
    const qsizetype row = caretRow();
    QScrollBar *vertical = verticalScrollBar();
    if (row < vertical->value())
        vertical->setValue(int(row));
    else if (row >= vertical->value() + visibleRows())
        vertical->setValue(int(row - visibleRows() + 1));
    // Getting the caret's rectangle lays its row out, which can widen m_widestRow. The horizontal
    // range is therefore refreshed before it is used, or setValue would be clamped to the old
    // maximum.
    const QRect caret = rowCursorRect(row, m_cursor);
    QScrollBar *horizontal = horizontalScrollBar();
    if (horizontal->maximum() < m_widestRow - viewport()->width())
        updateScrollBars();
    if (caret.left() < margin)
        horizontal->setValue(horizontal->value() + caret.left() - margin);
    else if (caret.right() > viewport()->width() - margin)
        horizontal->setValue(horizontal->value() + caret.right() - viewport()->width() + margin);
}

void NoteView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPalette colours = palette();
    painter.setPen(colours.color(QPalette::Text));
    const qsizetype first = firstVisibleRow();
    // Only the rows that the damaged rectangle touches are laid out and drawn; last is capped at
    // the final row.
    const qsizetype last = std::min<qsizetype>(
        m_rows.count() - 1, first + (event->rect().bottom() - margin) / rowHeight());
    const qsizetype selectionStart = std::min(m_anchor, m_cursor);
    const qsizetype selectionEnd = std::max(m_anchor, m_cursor);
    for (qsizetype row = first + std::max(0, (event->rect().top() - margin) / rowHeight());
         row <= last; ++row) {
        const NoteRows::Row place = m_rows.row(m_buffer, row);
        QTextLayout &layout = rowLayout(row);
        QList<QTextLayout::FormatRange> selections;
        if (selectionStart < place.end && selectionEnd > place.start) {
            QTextLayout::FormatRange range;
            // Selection bounds are turned into offsets within the row, clipped to the part of the
            // selection that falls on it.
            range.start = int(std::max(selectionStart, place.start) - place.start);
            range.length = int(std::min(selectionEnd, place.end) - place.start) - range.start;
            range.format.setBackground(colours.brush(QPalette::Highlight));
            range.format.setForeground(colours.brush(QPalette::HighlightedText));
            selections.append(range);
        }
        const QPointF origin = rowOrigin(row);
        layout.draw(&painter, origin, selections);
        // A selected break shows as a selected space at the row's end.
        if (selectionStart <= place.end && selectionEnd > place.end) {
            const qreal x = origin.x() + layout.lineAt(0).naturalTextWidth();
            painter.fillRect(QRectF(x, origin.y(), fontMetrics().averageCharWidth(), rowHeight()),
                             colours.brush(QPalette::Highlight));
        }
        // The caret is drawn only on caretRow, so a position shared by two rows of one line shows
        // a single caret. The composition's own caret offset is added to the caret's offset.
        if (m_caretShown && m_cursor >= place.start && m_cursor <= place.end && caretRow() == row)
            layout.drawCursor(&painter, origin, int(m_cursor - place.start) + m_preeditCursor);
    }
    // The drop caret is drawn two pixels wide in the text colour, whether or not the view has
    // focus.
    if (m_dropCaret >= 0)
        painter.fillRect(cursorRect(m_dropCaret).adjusted(0, 0, 1, 0), colours.text());
    forgetHiddenLayouts();
    // The scroll range is widened after this paint returns, not from inside it.
    if (horizontalScrollBar()->maximum() < m_widestRow - viewport()->width())
        QMetaObject::invokeMethod(this, &NoteView::updateScrollBars, Qt::QueuedConnection);
}

void NoteView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// The scroll amounts are ignored: the whole viewport is repainted rather than shifted.
void NoteView::scrollContentsBy(int, int)
{
    // Before the paint lays out the rows scrolled to, so that two screens' layouts never meet.
    forgetHiddenLayouts();
    viewport()->update();
}

void NoteView::focusInEvent(QFocusEvent *event)
{
    m_caretShown = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // With a flash time of 1000 ms the caret toggles every 500 ms. A flash time of zero or less
    // leaves the caret shown without blinking.
    if (flash > 0)
        m_blink.start(flash / 2, this);
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void NoteView::focusOutEvent(QFocusEvent *event)
{
    m_blink.stop();
    m_caretShown = false;
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

void NoteView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_blink.timerId()) {
        m_caretShown = !m_caretShown;
        // Only the caret's strip, widened by a pixel on each side, is repainted on each blink.
        viewport()->update(rowCursorRect(caretRow(), m_cursor).adjusted(-1, 0, 1, 0));
    } else if (event->timerId() == m_tripleClick.timerId()) {
        // The triple-click timer fires once; stopping it ends the window in which a further click
        // counts as a triple click.
        m_tripleClick.stop();
    } else if (event->timerId() == m_autoScroll.timerId()) {
        autoScroll();
    }
    QAbstractScrollArea::timerEvent(event);
}

void NoteView::changeEvent(QEvent *event)
{
    // A new font changes every row's shape and width, so all layouts and the widest row are
    // measured afresh.
    if (event->type() == QEvent::FontChange) {
        forgetLayouts();
        m_widestRow = 0;
        updateScrollBars();
    }
    QAbstractScrollArea::changeEvent(event);
}
