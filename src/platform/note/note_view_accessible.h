#pragma once

#include <QAccessibleWidget>

class NoteView;

// What a screen reader sees of the note view: the exact text with its offsets in UTF-16 units,
// lines as the document's lines with their breaks (never the view's rows), caret and
// selection, and edits that go through the view's one replace. Every answer reads only the
// part of the text it returns, so a huge document answers at once.
class NoteViewAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit NoteViewAccessible(NoteView *view);

    // Makes queryAccessibleInterface give this class for every NoteView; once is enough.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(QAccessible::Text t) const override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    NoteView *view() const;
    // The unit of the boundary type at offset, as [start, end).
    void unitAt(qsizetype offset, QAccessible::TextBoundaryType type, qsizetype &start,
                qsizetype &end) const;
    QString unitText(qsizetype start, qsizetype end, int *startOffset, int *endOffset) const;
};
