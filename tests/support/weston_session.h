#pragma once

#include "test_home.h"
#include "x_session.h"

#include <QProcessEnvironment>
#include <QString>

#include <memory>

// A Wayland compositor of the test's own: Debian's weston, in a runtime folder of its own.
class WestonSession {
public:
    enum class Backend {
        // No screen and no input devices.
        Headless,
        // A window on an X display, whose keyboard and mouse reach the Wayland clients.
        X11,
    };

    // Starts weston and waits until it takes clients; on failure returns false with the reason
    // and the compositor's output in error(). The X11 backend shows on `display`'s server.
    bool start(Backend backend, const XSession *display = nullptr);
    QString error() const { return m_error; }
    // What the compositor has printed so far, for a failure's message.
    QString output() const;

    // After start(): the environment for a Qt program shown natively on this compositor.
    QProcessEnvironment environment() const;

private:
    QString logFile() const;

    QString m_error;
    TestHome m_home;
    std::unique_ptr<ChildProcess> m_compositor;
};
