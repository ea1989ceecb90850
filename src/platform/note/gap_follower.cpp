#include "platform/note/gap_follower.h"

#include "platform/note/text_buffer.h"

#include <QTimerEvent>

#include <algorithm>
#include <new>

namespace {

// Bytes each gap moves a turn: a few milliseconds, as the clipboard's copy takes a turn.
constexpr qsizetype sliceBytes = qsizetype(4) << 20;
// How often a text shared with a reader is looked at again.
constexpr int sharedCheckMs = 50;

} // namespace

GapFollower::GapFollower(TextBuffer &buffer, std::function<qsizetype()> target)
    : m_buffer(buffer)
    , m_target(std::move(target))
{
}

void GapFollower::follow()
{
    // A wait for a reader to let the text go ends too: the change may have been that.
    if (!m_timer.isActive() || m_waiting) {
        m_waiting = false;
        m_timer.start(0, this);
    }
}

void GapFollower::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    try {
        const qsizetype pos = std::clamp<qsizetype>(m_target(), 0, m_buffer.size());
        if (m_buffer.moveGapsToward(pos, sliceBytes)) {
            m_timer.stop();
            return;
        }
    } catch (const std::bad_alloc &) {
        // The edit that needs the room finds out for itself and says so.
        m_timer.stop();
        return;
    }
    const bool waiting = m_buffer.isShared();
    if (waiting != m_waiting) {
        m_waiting = waiting;
        m_timer.start(waiting ? sharedCheckMs : 0, this);
    }
}
