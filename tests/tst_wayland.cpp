#include "weston_session.h"
#include "x_session.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Long enough for a loaded machine; only a failing test waits this long.
constexpr int deadlineMs = 20000;

} // namespace

// The real program as a native Wayland client of weston, seen through the requests it sends
// (WAYLAND_DEBUG): the window it maps, its title and its app id, which must name the desktop
// entry. The headless backend has no input devices; the X11 backend's window on an X server
// of the test's own passes on the keyboard, so the program can be ended as a user would.
class tst_Wayland : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void mapsItsWindow_data();
    void mapsItsWindow();
    void endsFromTheFileMenu();

private:
    // A test whose compositor does not start at all is skipped; one whose X server or
    // compositor window fails, fails.
    enum class Start { Started, NoCompositor, Failed };
    Start startCompositor(WestonSession::Backend backend, QString *why);
    bool startProgram();
    bool waitFor(const std::function<bool()> &seen);
    bool waitForOutput(const QString &pattern);
    bool waitForMapped(int n);
    QString windowSurface() const;

    // In this order, so that each outlives what is shown on it.
    std::unique_ptr<XSession> m_x;
    std::unique_ptr<WestonSession> m_weston;
    std::unique_ptr<ChildProcess> m_program;
    QString m_output;
};

void tst_Wayland::initTestCase()
{
    const QString missing = missingPrograms({u"weston"_s, u"Xvfb"_s, u"xdotool"_s});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY2(QFileInfo(QStringLiteral(QUIBBET_PROGRAM)).isExecutable(), QUIBBET_PROGRAM);
}

void tst_Wayland::cleanup()
{
    if (m_program) {
        m_program->stop();
        if (QTest::currentTestFailed())
            qInfo().noquote() << "The program's last output:" << m_output.right(4000);
    }
    m_program.reset();
    m_output.clear();
    m_weston.reset();
    m_x.reset();
}

void tst_Wayland::mapsItsWindow_data()
{
    QTest::addColumn<WestonSession::Backend>("backend");
    QTest::newRow("headless") << WestonSession::Backend::Headless;
    QTest::newRow("in a window on X") << WestonSession::Backend::X11;
}

void tst_Wayland::mapsItsWindow()
{
    QFETCH(WestonSession::Backend, backend);
    QString why;
    const Start started = startCompositor(backend, &why);
    if (started == Start::NoCompositor)
        QSKIP(qPrintable(why));
    QVERIFY2(started == Start::Started, qPrintable(why));
    QVERIFY(startProgram());

    const QString toplevel = windowSurface();
    QVERIFY2(!toplevel.isEmpty(), "no toplevel window");
    QVERIFY(waitForOutput(u"xdg_toplevel@%1\\.set_title\\(\"Vantrope\"\\)"_s.arg(toplevel)));
    QVERIFY(waitForOutput(u"xdg_toplevel@%1\\.set_app_id\\(\"quibbet\"\\)"_s.arg(toplevel)));
    QCOMPARE(m_program->state(), QProcess::Running);
}

void tst_Wayland::endsFromTheFileMenu()
{
    QString why;
    const Start started = startCompositor(WestonSession::Backend::X11, &why);
    if (started == Start::NoCompositor)
        QSKIP(qPrintable(why));
    QVERIFY2(started == Start::Started, qPrintable(why));
    QVERIFY(startProgram());
    QVERIFY2(waitForOutput(u"wl_keyboard@\\d+\\.enter\\("_s), "the window got no keyboard focus");

    // Held until the menu shows, as a person's fingers would: the compositor grants a menu's
    // keyboard grab only while the key that opened it is down.
    QVERIFY(m_x->run(u"xdotool"_s, {u"keydown"_s, u"alt+f"_s}));
    QVERIFY2(waitForMapped(1), "Alt+F opened no menu");
    QVERIFY(m_x->run(u"xdotool"_s, {u"keyup"_s, u"alt+f"_s}));
    QVERIFY(m_x->key(u"x"_s));
    QVERIFY2(m_program->waitForFinished(deadlineMs), "the program is still running");
    QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program->exitCode(), 0);
}

tst_Wayland::Start tst_Wayland::startCompositor(WestonSession::Backend backend, QString *why)
{
    if (backend == WestonSession::Backend::X11) {
        // No window manager: weston's X11 backend waits for its window to be mapped and
        // configured at the size it asked for, which a window manager's reframing can upset.
        m_x = std::make_unique<XSession>(QSize(1280, 1024), XSession::WindowManager::None);
        if (!m_x->start()) {
            *why = m_x->error();
            return Start::Failed;
        }
    }
    m_weston = std::make_unique<WestonSession>();
    if (!m_weston->start(backend, m_x.get())) {
        *why = m_weston->error();
        return Start::NoCompositor;
    }
    if (m_x) {
        // The compositor's window takes the keys that xdotool sends.
        const QString window = m_x->waitForWindow({u"--class"_s, u"^Weston Compositor$"_s});
        if (window.isEmpty()) {
            *why = u"weston's window did not show; weston: %1"_s.arg(m_weston->output());
            return Start::Failed;
        }
        if (!m_x->focus(window)) {
            *why = u"weston's window did not take the focus"_s;
            return Start::Failed;
        }
    }
    return Start::Started;
}

bool tst_Wayland::startProgram()
{
    m_program = std::make_unique<ChildProcess>();
    QProcessEnvironment environment = m_weston->environment();
    environment.insert(u"WAYLAND_DEBUG"_s, u"1"_s);
    m_program->setProcessEnvironment(environment);
    m_program->setProcessChannelMode(QProcess::MergedChannels);
    m_program->start(QStringLiteral(QUIBBET_PROGRAM), {});
    if (!m_program->waitForStarted(deadlineMs)) {
        qWarning().noquote() << m_program->errorString();
        return false;
    }
    return waitForMapped(0);
}

// Mapped: a buffer attached to the program's n-th shell surface once the compositor has
// configured it. The first is the main window; later ones are menus and dialogs.
bool tst_Wayland::waitForMapped(int n)
{
    const QRegularExpression created(
        u"get_xdg_surface\\(new id xdg_surface@(\\d+), wl_surface@(\\d+)\\)"_s);
    QRegularExpressionMatch surface;
    const bool found = waitFor([&] {
        QRegularExpressionMatchIterator all = created.globalMatch(m_output);
        for (int i = 0; all.hasNext(); ++i) {
            surface = all.next();
            if (i == n)
                return true;
        }
        return false;
    });
    return found && waitForOutput(u"xdg_surface@%1\\.ack_configure\\([^\\n]*\\n(.*\\n)*.*"
                                  "wl_surface@%2\\.attach\\(wl_buffer@"_s.arg(surface.captured(1),
                                                                              surface.captured(2)));
}

// The toplevel role of the program's first surface, its main window.
QString tst_Wayland::windowSurface() const
{
    return QRegularExpression(u"get_toplevel\\(new id xdg_toplevel@(\\d+)\\)"_s)
        .match(m_output)
        .captured(1);
}

bool tst_Wayland::waitFor(const std::function<bool()> &seen)
{
    const bool ended = QTest::qWaitFor(
        [&] {
            m_output += QString::fromUtf8(m_program->readAll());
            return seen() || m_program->state() == QProcess::NotRunning;
        },
        deadlineMs);
    return ended && seen();
}

bool tst_Wayland::waitForOutput(const QString &pattern)
{
    const QRegularExpression expression(pattern);
    if (!waitFor([&] { return expression.match(m_output).hasMatch(); })) {
        qWarning().noquote() << "No" << pattern << "in the program's requests";
        return false;
    }
    return true;
}

QTEST_GUILESS_MAIN(tst_Wayland)
#include "tst_wayland.moc"
