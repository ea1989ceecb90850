/*
 * Runs an Xvfb server and optionally a window manager as ChildProcesses, and drives them with
 * command-line X tools. Every query and action goes through run, which launches a tool with
 * environment(), so each one acts on this session's display; the wait helpers repeat such queries
 * under QTest::qWaitFor until they match or the deadline passes. start must succeed first, because
 * m_display, set by startServer, is what environment names. ChildProcess ties each child to the
 * test: the kernel sends it SIGTERM if the test's process dies, and its destructor stops it.
 */
#include "x_session.h"

using namespace Qt::StringLiterals;

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

// Long enough for a loaded machine; only a failing test waits this long.
constexpr int deadlineMs = 20000;

} // namespace

// findExecutable searches PATH; example: with xdotool absent from {"Xvfb", "xdotool"}, the result
// begins "xdotool: missing".
QString missingPrograms(const QStringList &programs)
{
    QStringList missing;
    for (const QString &program : programs) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing.append(program);
    }
    return missing.isEmpty() ? QString()
                             : missing.join(u", "_s) + u": missing; scripts/install-deps.sh test "
                                                       "installs them"_s;
}

ChildProcess::ChildProcess()
{
    // Runs in the child between fork and exec; the parent-death signal stays set across the exec.
    setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

ChildProcess::~ChildProcess()
{
    stop();
}

void ChildProcess::stop()
{
    if (state() == QProcess::NotRunning)
        return;
    // Up to five seconds after SIGTERM, then SIGKILL and five more, so a stop takes at most about
    // ten seconds.
    terminate();
    if (!waitForFinished(5000)) {
        kill();
        waitForFinished(5000);
    }
}

XSession::XSession(QSize screen, WindowManager windowManager)
    : m_screen(screen)
    , m_windowManagerKind(windowManager)
{
}

XSession::~XSession() = default;

bool XSession::start()
{
    if (!m_home.create()) {
        m_error = m_home.error();
        return false;
    }

    // Other X servers starting on the machine at the same moment can make a start fail; a
    // fresh try goes on another display.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const bool serving = startServer();
        m_windowManagerFailed = serving && !startWindowManager();
        if (serving && !m_windowManagerFailed)
            return true;
        qInfo().noquote() << "Starting an X session, try" << attempt << "failed:" << m_error;
        // Resetting both pointers stops their processes through ChildProcess's destructor before
        // the next try starts a fresh server.
        m_windowManager.reset();
        m_server.reset();
    }
    return false;
}

bool XSession::startServer()
{
    // The server picks a free display itself and writes its number on the given descriptor.
    m_server = std::make_unique<ChildProcess>();
    // Example: a 1280 by 1024 screen gives "1280x1024x24", a depth of 24 bits.
    const QString screen = QStringLiteral("%1x%2x24").arg(m_screen.width()).arg(m_screen.height());
    // Without -noreset the server resets whenever its last client leaves, such as the probe
    // below, and turns away whoever connects meanwhile.
    m_server->start(QStringLiteral("Xvfb"), {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, screen,
                                             u"-nolisten"_s, u"tcp"_s, u"-noreset"_s});
    // Reads standard output in 100 ms slices until the display number ends with a newline, the
    // server exits, or 20 s pass.
    QDeadlineTimer deadline(deadlineMs);
    QByteArray number;
    while (!number.endsWith('\n') && !deadline.hasExpired() &&
           m_server->state() != QProcess::NotRunning) {
        m_server->waitForReadyRead(100);
        number += m_server->readAllStandardOutput();
    }
    if (!number.endsWith('\n')) {
        m_error = QStringLiteral("Xvfb did not start: %1 %2")
                      .arg(m_server->errorString(),
                           QString::fromLocal8Bit(m_server->readAllStandardError()));
        return false;
    }
    // Example: output "5\n" gives the display ":5".
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    // The number comes as soon as the server listens, which can be before it lets clients in.
    const bool serving = QTest::qWaitFor(
        [this] {
            // xdpyinfo exits with 0 only once it can connect to the display.
            return m_server->state() == QProcess::NotRunning || run(QStringLiteral("xdpyinfo"), {});
        },
        deadlineMs);
    if (!serving || m_server->state() == QProcess::NotRunning) {
        m_error = QStringLiteral("Xvfb on %1 lets no client in: %2")
                      .arg(m_display, QString::fromLocal8Bit(m_server->readAllStandardError()));
        return false;
    }
    return true;
}

// A window manager is what turns a close request into WM_DELETE_WINDOW, as on a desktop.
bool XSession::startWindowManager()
{
    if (m_windowManagerKind == WindowManager::None)
        return true;
    if (m_windowManagerKind == WindowManager::Mutter)
        return startMutter();
    m_windowManager = std::make_unique<ChildProcess>();
    // environment() already names the new display, so openbox connects to it.
    m_windowManager->setProcessEnvironment(environment());
    m_windowManager->setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager->start(QStringLiteral("openbox"), {u"--sm-disable"_s});
    // The root window names the window manager's process: ours, on our server.
    const QByteArray ours = "= " + QByteArray::number(m_windowManager->processId());
    const bool managing = QTest::qWaitFor(
        [&] {
            QByteArray pid;
            return m_windowManager->state() == QProcess::NotRunning ||
                   (run(QStringLiteral("xprop"), {u"-root"_s, u"_OPENBOX_PID"_s}, &pid) &&
                    pid.trimmed().endsWith(ours));
        },
        deadlineMs);
    if (!managing || m_windowManager->state() == QProcess::NotRunning) {
        m_error = QStringLiteral("openbox did not start on %1: %2 %3; Xvfb: %4")
                      .arg(m_display, m_windowManager->errorString(),
                           QString::fromLocal8Bit(m_windowManager->readAll()),
                           QString::fromLocal8Bit(m_server->readAllStandardError()));
        return false;
    }
    return true;
}

bool XSession::startMutter()
{
    // GNOME's session attaches modal dialogs to their window; mutter alone does not. Its
    // settings come from a file in the test's home, not from the desktop's settings service.
    const QString settings = m_home.path() + u"/.config/glib-2.0/settings"_s;
    QFile keyfile(settings + u"/keyfile"_s);
    // The keyfile backend reads XDG_CONFIG_HOME/glib-2.0/settings/keyfile, and environment()
    // points XDG_CONFIG_HOME at this home's .config.
    if (!QDir().mkpath(settings) || !keyfile.open(QIODevice::WriteOnly) ||
        keyfile.write("[org/gnome/mutter]\nattach-modal-dialogs=true\n") < 0 || !keyfile.flush()) {
        m_error = u"cannot write mutter's settings: "_s + keyfile.errorString();
        return false;
    }
    QProcessEnvironment environment = this->environment();
    environment.insert(u"GSETTINGS_BACKEND"_s, u"keyfile"_s);
    m_windowManager = std::make_unique<ChildProcess>();
    m_windowManager->setProcessEnvironment(environment);
    m_windowManager->setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager->start(u"mutter"_s, {u"--x11"_s, u"--replace"_s, u"--sm-disable"_s});
    // The only window manager on our server names itself.
    const bool managing = QTest::qWaitFor(
        [&] {
            QByteArray named;
            return m_windowManager->state() == QProcess::NotRunning ||
                   (run(u"wmctrl"_s, {u"-m"_s}, &named) && named.contains("Name: Mutter"));
        },
        deadlineMs);
    if (!managing || m_windowManager->state() == QProcess::NotRunning) {
        m_error = u"mutter did not start on %1: %2 %3"_s.arg(
            m_display, m_windowManager->errorString(),
            QString::fromLocal8Bit(m_windowManager->readAll()));
        return false;
    }
    return true;
}

QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment environment = m_home.environment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

bool XSession::run(const QString &program, const QStringList &arguments, QByteArray *output) const
{
    // A plain QProcess, because a tool ends on its own; one that overruns the deadline is killed
    // and reaped here.
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(program, arguments);
    if (!tool.waitForFinished(deadlineMs)) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    if (output)
        *output = tool.readAllStandardOutput();
    // A crash or a nonzero exit counts as failure, which is also how xdotool search reports
    // finding nothing.
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QStringList XSession::windows(const QStringList &search) const
{
    QByteArray found;
    if (!run(QStringLiteral("xdotool"), QStringList{u"search"_s, u"--onlyvisible"_s} + search,
             &found))
        return {};
    // xdotool prints one decimal window id per line; a failed or empty search gives an empty list.
    return QString::fromLatin1(found).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString XSession::showProgram(ChildProcess &program, const QString &path,
                              const QProcessEnvironment &environment)
{
    program.setProcessEnvironment(environment);
    program.start(path, {});
    if (!program.waitForStarted(deadlineMs)) {
        m_error = program.errorString();
        return {};
    }
    // xdotool takes a window that matches any one of --pid and --name, so the caption alone.
    const QString window = waitForWindow({QStringLiteral("--name"), QStringLiteral("^Vantrope$")});
    // Empty also when several windows carry the caption, since waitForWindow wants exactly one.
    if (window.isEmpty() || !waitForActive(window)) {
        m_error = QStringLiteral("the window did not show");
        return {};
    }
    return window;
}

QString XSession::waitForWindow(const QStringList &search) const
{
    QStringList found;
    // found is assigned inside the predicate so the last search is kept; two matches keep polling
    // just as none do.
    if (!QTest::qWaitFor([&] { return (found = windows(search)).size() == 1; }, deadlineMs))
        return {};
    return found.constFirst();
}

bool XSession::waitForNoWindow(const QStringList &search) const
{
    return QTest::qWaitFor([&] { return windows(search).isEmpty(); }, deadlineMs);
}

QString XSession::waitForMenu(const QStringList &search) const
{
    QString menu;
    const bool open = QTest::qWaitFor(
        [&] {
            // Each match's _NET_WM_WINDOW_TYPE is checked, and the first drop-down menu is taken,
            // so other windows the search finds are skipped.
            for (const QString &window : windows(search)) {
                QByteArray type;
                if (run(QStringLiteral("xprop"), {u"-id"_s, window, u"_NET_WM_WINDOW_TYPE"_s},
                        &type) &&
                    type.contains("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU")) {
                    menu = window;
                    return true;
                }
            }
            return false;
        },
        deadlineMs);
    return open ? menu : QString();
}

bool XSession::waitForActive(const QString &window) const
{
    return QTest::qWaitFor(
        [&] {
            QByteArray active;
            // The active id is compared as text, so window must be in the same decimal form that
            // windows() returns.
            return run(QStringLiteral("xdotool"), {u"getactivewindow"_s}, &active) &&
                   active.trimmed() == window.toLatin1();
        },
        deadlineMs);
}

bool XSession::focus(const QString &window) const
{
    // --sync waits until the focus change takes effect; the second query confirms which window
    // actually has it.
    if (!run(QStringLiteral("xdotool"), {u"windowfocus"_s, u"--sync"_s, window}))
        return false;
    QByteArray focused;
    return run(QStringLiteral("xdotool"), {u"getwindowfocus"_s}, &focused) &&
           focused.trimmed() == window.toLatin1();
}

QString XSession::title(const QString &window) const
{
    QByteArray name;
    run(QStringLiteral("xdotool"), {u"getwindowname"_s, window}, &name);
    // Drops only the trailing newline xdotool prints, keeping spaces in the title; a failed run
    // gives an empty title.
    if (name.endsWith('\n'))
        name.chop(1);
    return QString::fromUtf8(name);
}

QSize XSession::size(const QString &window) const
{
    QByteArray geometry;
    if (!run(QStringLiteral("xdotool"), {u"getwindowgeometry"_s, u"--shell"_s, window}, &geometry))
        return {};
    QSize size;
    // --shell prints lines such as WIDTH=800 and HEIGHT=600, and mid(6) and mid(7) skip those
    // prefixes; a missing line leaves that side at QSize's -1.
    for (const QByteArray &line : geometry.split('\n')) {
        if (line.startsWith("WIDTH="))
            size.setWidth(line.mid(6).toInt());
        else if (line.startsWith("HEIGHT="))
            size.setHeight(line.mid(7).toInt());
    }
    return size;
}

bool XSession::click(const QString &window, QPoint position) const
{
    // The position is relative to the window's top-left corner; button 1 is the left button.
    return run(QStringLiteral("xdotool"),
               {u"mousemove"_s, u"--window"_s, window, QString::number(position.x()),
                QString::number(position.y()), u"click"_s, u"1"_s});
}

bool XSession::key(const QString &keys) const
{
    return run(QStringLiteral("xdotool"),
               QStringList{u"key"_s} + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

bool XSession::type(const QString &text) const
{
    // "--" ends the options, so text that starts with a dash is typed rather than parsed;
    // keystrokes are 12 ms apart.
    return run(QStringLiteral("xdotool"), {u"type"_s, u"--delay"_s, u"12"_s, u"--"_s, text});
}
