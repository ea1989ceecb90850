#include "accessible_tree.h"
#include "session_bus.h"
#include "x_session.h"

#include <QFileInfo>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Long enough for a loaded machine; only a failing test waits this long.
constexpr int deadlineMs = 20000;

} // namespace

// A failed Retrieve's message box on X screens under GNOME's window manager (mutter) and
// openbox, read through the accessibility bus: its reason must show inside the box, since a
// window manager cuts a long title to the box's width or leaves it out.
class tst_MessageBoxOnScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void reasonShowsInTheBox_data();
    void reasonShowsInTheBox();
};

void tst_MessageBoxOnScreen::initTestCase()
{
    const QString missing = missingPrograms({u"Xvfb"_s, u"mutter"_s, u"openbox"_s, u"xdotool"_s,
                                             u"xprop"_s, u"wmctrl"_s, u"dbus-daemon"_s});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    const QString noReader = missingTreeReader();
    QVERIFY2(noReader.isEmpty(), qPrintable(noReader));
    QVERIFY2(QFileInfo(QStringLiteral(QUIBBET_PROGRAM)).isExecutable(), QUIBBET_PROGRAM);
}

void tst_MessageBoxOnScreen::reasonShowsInTheBox_data()
{
    QTest::addColumn<XSession::WindowManager>("windowManager");

    QTest::newRow("mutter") << XSession::WindowManager::Mutter;
    QTest::newRow("openbox") << XSession::WindowManager::Openbox;
}

void tst_MessageBoxOnScreen::reasonShowsInTheBox()
{
    QFETCH(XSession::WindowManager, windowManager);
    const QString reason = u"Could not connect to 127.0.0.1 port 1: connection refused"_s;

    XSession x(QSize(1280, 1024), windowManager);
    if (!x.start()) {
        // Some machines cannot run GNOME's window manager at all; that is no fault of ours.
        if (x.windowManagerFailed() && windowManager == XSession::WindowManager::Mutter)
            QSKIP(qPrintable(x.error()));
        QFAIL(qPrintable(x.error()));
    }
    SessionBus bus;
    QVERIFY2(bus.start(x.environment()), qPrintable(bus.error()));
    QProcessEnvironment environment = bus.environment();
    // Qt joins the accessibility bus only when a screen reader asks for it, or with this.
    environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    ChildProcess program;
    const QString window = x.showProgram(program, QStringLiteral(QUIBBET_PROGRAM), environment);
    QVERIFY2(!window.isEmpty(), qPrintable(x.error()));
    Tree tree;
    // Polls what a screen reader learns of the program until `wanted` finds it in the tree.
    const auto waitForTree = [&](const std::function<bool()> &wanted) {
        return QTest::qWaitFor(
            [&] {
                tree = readAccessibleTree(QStringLiteral(QUIBBET_TREE_READER), environment,
                                          program.processId());
                return wanted();
            },
            deadlineMs);
    };
    QVERIFY2(waitForTree([&] { return !subtree(tree, u"frame"_s, u"Vantrope"_s).isEmpty(); }),
             "the window is not on the accessibility bus");

    // From the note box to the URL box, the address typed over what it holds, then the button.
    QVERIFY(x.key(u"Tab"_s) && x.key(u"ctrl+a"_s) && x.type(u"http://127.0.0.1:1/"_s) &&
            x.key(u"Tab"_s) && x.key(u"space"_s));
    // The only program on this X server; xdotool's options find windows matching any of them.
    const QStringList boxSearch = {u"--name"_s, u"connection refused$"_s};
    const QString box = x.waitForWindow(boxSearch);
    QVERIFY2(!box.isEmpty(), "the message box did not show");
    QByteArray frame;
    x.run(u"xprop"_s, {u"-id"_s, box, u"_NET_FRAME_EXTENTS"_s}, &frame);
    qInfo().noquote() << "The box's frame (left, right, top, bottom):" << frame.trimmed();

    const bool shown = waitForTree([&] {
        const Tree label = subtree(subtree(tree, u"alert"_s, reason), u"label"_s, reason);
        return !label.isEmpty() && label.constFirst().states.contains(u"showing"_s);
    });
    QVERIFY2(shown, qPrintable(u"no label showing \"%1\" in\n%2"_s.arg(reason, describe(tree))));

    QVERIFY(x.key(u"Return"_s));
    QVERIFY(x.waitForNoWindow(boxSearch));
}

QTEST_GUILESS_MAIN(tst_MessageBoxOnScreen)
#include "tst_message_box_on_screen.moc"
