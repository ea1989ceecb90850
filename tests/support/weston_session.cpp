/*
 * Starts a weston compositor inside its own TestHome and waits until its Wayland socket appears in
 * the runtime folder. start picks the base environment by backend: the X11 backend takes the
 * XSession's environment, so that weston can open its window on that display, and the headless
 * backend takes the plain test home's. environment then gives clients the same socket name with
 * this home, whose runtime folder is where weston put the socket, which is how they find the
 * compositor.
 */
#include "weston_session.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Long enough for a loaded machine; only a failing start waits this long.
constexpr int deadlineMs = 20000;

const QString socketName = u"quibbet-test"_s;

} // namespace

bool WestonSession::start(Backend backend, const XSession *display)
{
    if (!m_home.create()) {
        m_error = m_home.error();
        return false;
    }
    QProcessEnvironment environment =
        backend == Backend::X11 ? display->environment() : m_home.environment();
    // Overrides the XSession's home and runtime folder, so the socket lands where the wait below
    // looks for it.
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_home.runtimeFolder());
    environment.insert(u"HOME"_s, m_home.path());

    // No weston.ini: whatever the machine's user set up stays out. Never idle, so that the
    // screen does not lock during a slow test.
    QStringList arguments{u"--socket="_s + socketName, u"--idle-time=0"_s, u"--no-config"_s,
                          u"--log="_s + logFile()};
    if (backend == Backend::Headless)
        arguments << u"--backend=headless-backend.so"_s;
    else
        arguments << u"--backend=x11-backend.so"_s << u"--use-pixman"_s << u"--width=1200"_s
                  << u"--height=950"_s;

    m_compositor = std::make_unique<ChildProcess>();
    m_compositor->setProcessEnvironment(environment);
    m_compositor->setProcessChannelMode(QProcess::MergedChannels);
    m_compositor->start(u"weston"_s, arguments);

    // The socket appears once the compositor takes clients.
    const QString socket = QDir(m_home.runtimeFolder()).filePath(socketName);
    const bool listening = QTest::qWaitFor(
        [&] { return m_compositor->state() == QProcess::NotRunning || QFileInfo::exists(socket); },
        deadlineMs);
    // A compositor that exits also ends the wait, so its state is checked again to tell that case
    // from success.
    if (!listening || m_compositor->state() == QProcess::NotRunning) {
        m_error =
            QStringLiteral("weston did not start: %1 %2")
                .arg(m_compositor->errorString(), QString::fromLocal8Bit(m_compositor->readAll()));
        return false;
    }
    return true;
}

QString WestonSession::output() const
{
    QFile log(logFile());
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

QString WestonSession::logFile() const
{
    return QDir(m_home.path()).filePath(u"weston.log"_s);
}

QProcessEnvironment WestonSession::environment() const
{
    QProcessEnvironment environment = m_home.environment();
    environment.insert(u"WAYLAND_DISPLAY"_s, socketName);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    return environment;
}
