#pragma once

#include "test_home.h"

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

// Why the test cannot run when one of these programs is not installed; empty when all are.
QString missingPrograms(const QStringList &programs);

// A process that never outlives the test: it gets SIGTERM should the test's process die, and
// is stopped when this goes away.
class ChildProcess : public QProcess {
public:
    ChildProcess();
    ~ChildProcess() override;

    // Ends the process if it still runs; terminated before killed, so that an X server
    // removes its lock file and socket.
    void stop();
};

// An X server of the test's own with a window manager, and the X tools that act on it as a
// user's mouse and keyboard would and look at it as a user would. Windows are X window ids as
// xdotool prints them; window searches take xdotool's search options and see only mapped
// windows.
class XSession {
public:
    // GNOME's mutter runs as GNOME's session sets it up, with modal dialogs attached to their
    // window. Without a window manager, keys go to the window that has been given the input
    // focus.
    enum class WindowManager { Openbox, Mutter, None };

    // The screen's size in pixels.
    explicit XSession(QSize screen = QSize(1280, 1024),
                      WindowManager windowManager = WindowManager::Openbox);
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // Starts Xvfb on a free display, then the window manager, and waits until both serve; on
    // failure returns false with the reason in error().
    bool start();
    QString error() const { return m_error; }
    // After a failed start(): the X server served, the window manager did not.
    bool windowManagerFailed() const { return m_windowManagerFailed; }

    // After start(): the environment for a program shown on this display, with a home and
    // settings of its own.
    QProcessEnvironment environment() const;

    // Runs an X tool on this display; false when it fails or finds nothing.
    bool run(const QString &program, const QStringList &arguments,
             QByteArray *output = nullptr) const;

    // Starts the program on this display with the environment given, and waits until its
    // window "Vantrope" is shown and active; its window id, or empty with the reason in error().
    QString showProgram(ChildProcess &program, const QString &path,
                        const QProcessEnvironment &environment);

    QStringList windows(const QStringList &search) const;
    // Poll, within a generous deadline, until exactly one window matches, or none does.
    QString waitForWindow(const QStringList &search) const;
    bool waitForNoWindow(const QStringList &search) const;
    // Polls for an open drop-down menu among the windows that the search finds.
    QString waitForMenu(const QStringList &search) const;
    bool waitForActive(const QString &window) const;
    // Gives a window the keyboard's focus directly, as a window manager would.
    bool focus(const QString &window) const;

    QString title(const QString &window) const;
    QSize size(const QString &window) const;

    // Input through the XTEST extension, as from real devices; keys go to the focused window.
    bool click(const QString &window, QPoint position) const;
    bool key(const QString &keys) const;
    bool type(const QString &text) const;

private:
    bool startServer();
    bool startWindowManager();
    bool startMutter();

    QSize m_screen;
    WindowManager m_windowManagerKind;
    QString m_error;
    bool m_windowManagerFailed = false;
    QString m_display;
    TestHome m_home;
    // In this order, so that the window manager ends before the server it is a client of.
    std::unique_ptr<ChildProcess> m_server;
    std::unique_ptr<ChildProcess> m_windowManager;
};
