#pragma once

#include <QBasicTimer>
#include <QObject>

#include <functional>

class TextBuffer;

// Brings a buffer's gaps to where the next edit is likely, a slice per turn of the event loop,
// so that a key typed after a pause finds them there instead of moving up to the whole text
// itself; a key that comes first moves the rest at once. A text still shared, a save reading
// it, is left alone until it is let go: any change would copy it whole.
class GapFollower : public QObject {
    Q_OBJECT

public:
    GapFollower(TextBuffer &buffer, std::function<qsizetype()> target);

    // Sets out again after the target or the text changed.
    void follow();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    TextBuffer &m_buffer;
    std::function<qsizetype()> m_target;
    QBasicTimer m_timer;
    bool m_waiting = false;
};
