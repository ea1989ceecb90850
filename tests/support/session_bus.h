#pragma once

#include "x_session.h"

#include <QProcessEnvironment>
#include <QString>

// A D-Bus session bus of the test's own, which starts the accessibility bus when a program
// asks for it.
class SessionBus {
public:
    // Starts dbus-daemon with this environment; on failure returns false with the reason in
    // error().
    bool start(const QProcessEnvironment &environment);
    QString error() const { return m_error; }

    // After start(): the environment given, naming this bus.
    QProcessEnvironment environment() const;

private:
    QProcessEnvironment m_environment;
    QString m_address;
    QString m_error;
    ChildProcess m_daemon;
};
