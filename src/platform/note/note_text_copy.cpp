/*
 * Copies a span of a NoteView's text into a string sized up front, one chunk at a time. The
 * constructor copies the first chunk and, if more is left, starts a zero-interval timer whose
 * events each copy the next chunk. finish, which retrieveData calls, copies all that is left at
 * once. m_done counts the units copied so far, and the timer stops once it reaches the string's
 * size.
 */
#include "platform/note/note_text_copy.h"

#include "platform/note/note_view.h"

#include <QTimerEvent>

#include <algorithm>

namespace {

const QString plainText = QStringLiteral("text/plain");

// Units copied between events: a few milliseconds, fresh pages included.
constexpr qsizetype chunk = qsizetype(1) << 21;

} // namespace

NoteTextCopy::NoteTextCopy(const NoteView *view, qsizetype from, qsizetype count)
    : m_view(view)
    , m_from(from)
    , m_text(count, Qt::Uninitialized)
{
    copyUpTo(std::min(count, chunk));
    if (!isFinished())
        m_timer.start(0, this);
}

void NoteTextCopy::copyUpTo(qsizetype end)
{
    m_view->copyText(m_from + m_done, end - m_done, m_text.data() + m_done);
    m_done = end;
    if (isFinished())
        m_timer.stop();
}

void NoteTextCopy::finish()
{
    if (!isFinished())
        copyUpTo(m_text.size());
}

void NoteTextCopy::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId())
        copyUpTo(std::min(m_text.size(), m_done + chunk));
    else
        QMimeData::timerEvent(event);
}

bool NoteTextCopy::hasFormat(const QString &mimeType) const
{
    return mimeType == plainText;
}

QStringList NoteTextCopy::formats() const
{
    return {plainText};
}

QVariant NoteTextCopy::retrieveData(const QString &mimeType, QMetaType) const
{
    if (mimeType != plainText)
        return {};
    // retrieveData is const but must complete the copy before it hands the text out.
    const_cast<NoteTextCopy *>(this)->finish();
    return m_text;
}
