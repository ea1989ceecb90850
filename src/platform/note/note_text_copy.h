#pragma once

#include <QBasicTimer>
#include <QMimeData>
#include <QPointer>

class NoteView;

// A copy of part of a note view's text for the clipboard, made a few megabytes at a time between
// events, so that copying a large selection never holds the window long. It is finished at once
// when a client asks for it, or by the view before its text changes.
class NoteTextCopy : public QMimeData {
    Q_OBJECT

public:
    NoteTextCopy(const NoteView *view, qsizetype from, qsizetype count);

    bool isFinished() const { return m_done == m_text.size(); }
    void finish();

    bool hasFormat(const QString &mimeType) const override;
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;
    void timerEvent(QTimerEvent *event) override;

private:
    void copyUpTo(qsizetype end);

    QPointer<const NoteView> m_view;
    qsizetype m_from;
    QString m_text;
    qsizetype m_done = 0;
    QBasicTimer m_timer;
};
