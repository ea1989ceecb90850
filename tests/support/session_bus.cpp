/*
 * Starts a private dbus-daemon, reads the bus address it prints as its first line of standard
 * output, and hands out the given environment with DBUS_SESSION_BUS_ADDRESS naming that bus.
 */
#include "session_bus.h"

#include <QtTest>

using namespace Qt::StringLiterals;

bool SessionBus::start(const QProcessEnvironment &environment)
{
    m_environment = environment;
    m_daemon.setProcessEnvironment(environment);
    m_daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    // Long enough for a loaded machine; only a failing start waits this long.
    const bool printed = QTest::qWaitFor(
        [this] { return m_daemon.canReadLine() || m_daemon.state() == QProcess::NotRunning; },
        20000);
    // The wait also ends when the daemon exits; then no line is readable, the address comes out
    // empty and the check below reports the failure.
    m_address = printed ? QString::fromUtf8(m_daemon.readLine()).trimmed() : QString();
    if (m_address.isEmpty()) {
        m_error = u"dbus-daemon printed no address: %1 %2"_s.arg(
            m_daemon.errorString(), QString::fromLocal8Bit(m_daemon.readAllStandardError()));
        return false;
    }
    return true;
}

QProcessEnvironment SessionBus::environment() const
{
    QProcessEnvironment environment = m_environment;
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_address);
    return environment;
}
