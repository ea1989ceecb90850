#pragma once

#include "platform/note/edit_history.h"
#include "platform/note/gap_follower.h"
#include "platform/note/note_rows.h"
#include "platform/note/text_buffer.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QClipboard>
#include <QPoint>
#include <QPointer>
#include <QTextLayout>

class NoteTextCopy;
class QMenu;
class QMimeData;

#include <map>
#include <memory>

// The note box: a view over a TextBuffer that lays out only the rows on screen. Every editing
// path goes through one replace() of the buffer, so the text read back is the text given plus
// the edits, line ends and all. Positions are offsets in UTF-16 units of that text; a caret
// never stands inside CR LF or a surrogate pair.
class NoteView : public QAbstractScrollArea {
    Q_OBJECT
    // Reads the text and places the caret as a screen reader asks.
    friend class NoteViewAccessible;

public:
    explicit NoteView(QWidget *parent = nullptr);
    ~NoteView() override;

    void setText(QString text);
    // Shows a buffer built elsewhere, with its rows, as setText does; returns the replaced one.
    TextBuffer takeText(TextBuffer buffer, NoteRows rows);
    // Shares the buffer's storage: a save reads the whole text without copying it.
    QString text() const;
    qsizetype size() const { return m_buffer.size(); }

    qsizetype cursorPosition() const { return m_cursor; }
    qsizetype anchorPosition() const { return m_anchor; }
    // Selects from anchor to pos; the caret goes to pos.
    void setSelection(qsizetype anchor, qsizetype pos);
    QString selectedText() const;
    // Copies count units of the text from from on to out.
    void copyText(qsizetype from, qsizetype count, QChar *out) const
    {
        m_buffer.copy(from, count, out);
    }
    qsizetype rowCount() const { return m_rows.count(); }
    // Where the caret would stand at pos, in viewport coordinates.
    QRect cursorRect(qsizetype pos) const;

    bool isUndoAvailable() const { return m_history.canUndo(); }
    bool isRedoAvailable() const { return m_history.canRedo(); }
    // Counts the edits, so that an offer of the selection knows when it is out of date.
    quint64 editCount() const { return m_edits; }

    // The plain text box's context menu, acting on this view (note_view_menu.cpp).
    QMenu *createStandardContextMenu();
    // The selection as text/plain, read only when asked (note_selection_mime.h).
    QMimeData *createMimeDataFromSelection() const;

public slots:
    void undo();
    void redo();
    void cut();
    void copy() const;
    void paste();
    void selectAll();
    void deleteSelected();

signals:
    void textChanged();
    void cursorPositionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool event(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class Unit { Character, Word };

    // Layout of rows (note_view.cpp).
    QTextLayout &rowLayout(qsizetype row) const;
    void forgetLayouts();
    void forgetHiddenLayouts();
    int rowHeight() const;
    int firstVisibleRow() const;
    int visibleRows() const;
    QPointF rowOrigin(qsizetype row) const;
    QRect rowCursorRect(qsizetype row, qsizetype pos) const;
    qsizetype caretRow() const;
    qsizetype positionAt(QPoint point) const;
    void updateScrollBars();
    void ensureCursorVisible();
    qsizetype snapped(qsizetype pos, bool forward = false) const;

    // Caret moves (note_view_moves.cpp).
    bool moveKey(QKeyEvent *event);
    qsizetype stepFrom(qsizetype pos, bool forward, Unit unit) const;
    qsizetype rowStepFrom(qsizetype rows);
    bool isRightToLeft(qsizetype pos) const;
    void moveCursor(qsizetype pos, bool keepAnchor, bool keepX = false, bool atRowEnd = false);
    void wordAt(qsizetype pos, qsizetype &start, qsizetype &end) const;

    // Edits (note_view_edits.cpp).
    bool editKey(QKeyEvent *event);
    void replace(qsizetype from, qsizetype to, QStringView with, EditHistory::Kind kind);
    void replaceSelection(QStringView with, EditHistory::Kind kind);
    // Undoes (back) or redoes the history's next step.
    void stepHistory(bool back);
    // Leaves the caret, with no selection, at the end of an edit's text.
    void caretAfterEdit(qsizetype end);
    void applyStep(qsizetype pos, qsizetype removeCount, QStringView insert);
    void swapText(TextBuffer &other);
    void finishCopy();
    void shareSelection() const;
    void pasteFrom(QClipboard::Mode mode);

    // Screen readers and input methods (note_view_accessible.cpp, note_view_input_method.cpp).
    void announceEdit(qsizetype pos, const QString &removed, QStringView inserted);
    void announceNewText();
    void announceCaret();
    void showPreedit(qsizetype row, QTextLayout &layout) const;
    qsizetype surroundingStart() const;
    // Dragging the selection out, drops and autoscroll (note_view_drag.cpp).
    bool pressOnSelection(QMouseEvent *event);
    bool moveToDrag(QMouseEvent *event);
    bool releaseWithoutDrag(QMouseEvent *event);
    void startDrag();
    void showDropCaret(QPoint point);
    void followMouse(QPoint point);
    void autoScroll();

    TextBuffer m_buffer;
    NoteRows m_rows;
    EditHistory m_history;
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    // Where Up and Down aim, kept across rows of different lengths.
    qreal m_preferredX = -1;
    // Where a row of a long line ends, the next begins: End leaves the caret on its own row.
    bool m_caretAtRowEnd = false;
    mutable int m_widestRow = 0;
    bool m_caretShown = false;
    QBasicTimer m_blink;
    QBasicTimer m_tripleClick;
    QPoint m_tripleClickPoint;
    // The word or line that a double or triple click selected, kept while dragging.
    qsizetype m_selectedUnitStart = -1;
    qsizetype m_selectedUnitEnd = -1;
    bool m_dragging = false;
    // A press on the selection that may become a drag of it.
    bool m_mayDrag = false;
    QPoint m_pressPoint;
    qsizetype m_dropCaret = -1;
    QBasicTimer m_autoScroll;
    QPoint m_mousePoint;
    quint64 m_edits = 0;
    // The clipboard's copy of a selection while it is still being made.
    mutable QPointer<NoteTextCopy> m_copy;
    mutable std::map<qsizetype, std::unique_ptr<QTextLayout>> m_layouts;
    // The caret and anchor that screen readers and input methods last heard of.
    qsizetype m_announcedCursor = 0;
    qsizetype m_announcedAnchor = 0;
    // Text an input method is composing at the caret, shown but not yet in the text.
    QString m_preedit;
    QList<QTextLayout::FormatRange> m_preeditFormats;
    int m_preeditCursor = 0;
    // Brings the buffer's gaps to the caret between events.
    mutable GapFollower m_gapFollower{m_buffer, [this] { return m_cursor; }};
};
