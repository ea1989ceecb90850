#include "platform/note/note_view.h"

#include <QInputMethodEvent>
#include <QTextCharFormat>

#include <algorithm>

namespace {

// How much of the caret's line an input method is given around the caret.
constexpr qsizetype surroundingWindow = 1024;

} // namespace

// The caret's row shows the text being composed at the caret, in the input method's formats;
// the text itself does not hold it until it is committed.
void NoteView::showPreedit(qsizetype row, QTextLayout &layout) const
{
    if (m_preedit.isEmpty() || row != caretRow())
        return;
    const int at = int(m_cursor - m_rows.row(m_buffer, row).start);
    layout.setPreeditArea(at, m_preedit);
    QList<QTextLayout::FormatRange> formats = m_preeditFormats;
    for (QTextLayout::FormatRange &range : formats)
        range.start += at;
    layout.setFormats(formats);
}

void NoteView::inputMethodEvent(QInputMethodEvent *event)
{
    const qsizetype start = std::min(m_anchor, m_cursor);
    const qsizetype end = std::max(m_anchor, m_cursor);
    // The event ends the composition so far, or replaces it.
    m_preedit.clear();
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        // The commit replaces the selection. A replacement is counted from the caret in the
        // text without the selection, so the selection goes first when there is both.
        const bool replacing = event->replacementStart() != 0 || event->replacementLength() != 0;
        qsizetype from = start;
        qsizetype to = end;
        if (replacing) {
            if (start != end)
                replace(start, end, {}, EditHistory::Kind::Other);
            from = std::clamp<qsizetype>(start + event->replacementStart(), 0, size());
            to = std::clamp<qsizetype>(from + event->replacementLength(), from, size());
        }
        const bool typing = start == end && !replacing;
        replace(snapped(from), snapped(to, true), event->commitString(),
                typing ? EditHistory::Kind::Typing : EditHistory::Kind::Other);
    }
    m_preedit = event->preeditString();
    m_preeditFormats.clear();
    m_preeditCursor = int(m_preedit.size());
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = attribute.start;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = attribute.value.value<QTextFormat>().toCharFormat();
            if (format.isValid())
                m_preeditFormats.append({attribute.start, attribute.length, format});
        } else if (attribute.type == QInputMethodEvent::Selection && m_preedit.isEmpty()) {
            // Counted in the surrounding text the input method was given.
            const qsizetype base = surroundingStart();
            setSelection(base + attribute.start, base + attribute.start + attribute.length);
        }
    }
    if (m_preedit.isEmpty())
        m_preeditCursor = 0;
    forgetLayouts();
    viewport()->update();
    event->accept();
}

// The caret's line, or as much of it around the caret as an input method needs.
qsizetype NoteView::surroundingStart() const
{
    return std::max(m_buffer.lineStart(m_buffer.lineOf(m_cursor)), m_cursor - surroundingWindow);
}

QVariant NoteView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const qsizetype line = m_buffer.lineOf(m_cursor);
    const qsizetype from = surroundingStart();
    const qsizetype to = std::min(m_buffer.lineEnd(line), m_cursor + surroundingWindow);
    const auto inWindow = [&](qsizetype pos) { return int(std::clamp(pos, from, to) - from); };
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // The caret's row lays out the composed text at the caret, with its own caret in it.
        return rowCursorRect(caretRow(), m_cursor + m_preeditCursor).translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImAbsolutePosition:
        return m_cursor;
    case Qt::ImCursorPosition:
        return inWindow(m_cursor);
    case Qt::ImAnchorPosition:
        return inWindow(m_anchor);
    case Qt::ImSurroundingText:
        return m_buffer.text(from, to - from);
    case Qt::ImCurrentSelection: {
        const qsizetype start = std::max(from, std::min(m_anchor, m_cursor));
        const qsizetype end = std::min(to, std::max(m_anchor, m_cursor));
        return end > start ? m_buffer.text(start, end - start) : QString();
    }
    case Qt::ImTextBeforeCursor:
        return m_buffer.text(from, m_cursor - from);
    case Qt::ImTextAfterCursor:
        return m_buffer.text(m_cursor, to - m_cursor);
    case Qt::ImMaximumTextLength:
        return QVariant();
    case Qt::ImHints:
        return int(inputMethodHints() | Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
