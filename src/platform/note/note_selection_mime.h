#pragma once

#include <QMimeData>
#include <QPointer>

class NoteView;

// A note view's selection offered as text/plain without copying it: the text is read from the
// view only when a client asks, and only while that selection and the text are as they were
// when offered; after that it offers nothing. So selecting all of a large text costs no copy.
class NoteSelectionMime : public QMimeData {
    Q_OBJECT

public:
    explicit NoteSelectionMime(const NoteView *view);

    const NoteView *view() const { return m_view; }
    // Whether the view still holds the selection offered.
    bool isCurrent() const;

    bool hasFormat(const QString &mimeType) const override;
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QPointer<const NoteView> m_view;
    qsizetype m_anchor;
    qsizetype m_cursor;
    quint64 m_edits;
};
