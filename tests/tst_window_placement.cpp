#include "form_fixture.h"
#include "main_window/window_placement.h"
#include "window_leaks.h"

#include <QScreen>
#include <QtTest>

// Where the window opens on screens of different sizes. The placement rule is checked on its
// own; onTheScreen runs once for each screen, with the offscreen platform's screen set up by
// CTest (tests/support/screens/) and the row named after it given on the command line.
class tst_WindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void fitting_data();
    void fitting();
    void onTheScreen_data();
    void onTheScreen();
};

namespace {

// The window as stored: client area 806x758 at (73, 120) below a menu bar, here 24 high.
const QRect stored(73, 120 - 24, 806, 758 + 24);

} // namespace

void tst_WindowPlacement::cleanup()
{
    QUIBBET_VERIFY_NO_WINDOW_LEFT();
}

void tst_WindowPlacement::fitting_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("topLeft");

    QTest::newRow("1920x1080: stays") << stored << QRect(0, 0, 1920, 1080) << stored.topLeft();
    QTest::newRow("fits exactly") << stored << QRect(0, 0, 879, 878) << stored.topLeft();
    QTest::newRow("one pixel too low") << stored << QRect(0, 0, 879, 877) << QPoint(73, 95);
    QTest::newRow("1366x768: too high, held at the top")
        << stored << QRect(0, 0, 1366, 768) << QPoint(73, 0);
    QTest::newRow("1366x768 with a 32-pixel panel at the bottom")
        << stored << QRect(0, 0, 1366, 736) << QPoint(73, 0);
    QTest::newRow("1280x720") << stored << QRect(0, 0, 1280, 720) << QPoint(73, 0);
    QTest::newRow("1024x900: moves up and left just enough")
        << stored << QRect(0, 0, 850, 900) << QPoint(44, 96);
    QTest::newRow("800x600: smaller both ways, top-left in view")
        << stored << QRect(0, 0, 800, 600) << QPoint(0, 0);
    QTest::newRow("a panel above the stored place: moved down below it")
        << stored << QRect(0, 120, 1920, 960) << QPoint(73, 120);
    QTest::newRow("a second screen to the right")
        << QRect(1993, 96, 806, 782) << QRect(1920, 0, 1366, 768) << QPoint(1993, 0);
}

void tst_WindowPlacement::fitting()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, topLeft);
    QCOMPARE(fittedTopLeft(frame, available), topLeft);
}

void tst_WindowPlacement::onTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("fits");

    // Sizes in device-independent pixels, as the window sees them.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
    QTest::newRow("1366x768") << QSize(1366, 768) << false;
    QTest::newRow("1280x720") << QSize(1280, 720) << false;
    QTest::newRow("3840x2160 at 200%") << QSize(1920, 1080) << true;
}

void tst_WindowPlacement::onTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(bool, fits);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(available.size() == screen,
             "run this row on its own screen, as CTest does (tests/CMakeLists.txt)");

    FormFixture form;
    form.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.window.get()));
    QWidget *client = form.window->centralWidget();
    QCOMPARE(client->size(), QSize(806, 758));
    const QRect frame = form.window->frameGeometry();
    const QPoint clientTopLeft = client->mapToGlobal(QPoint(0, 0));
    if (fits) {
        QCOMPARE(clientTopLeft, QPoint(73, 120));
        QVERIFY(available.contains(frame));
    } else {
        // Too high for the screen: its frame held at the top, the left edge where it was.
        QCOMPARE(frame.topLeft(), QPoint(73, 0));
        QVERIFY(frame.right() <= available.right());
    }
    qInfo("frame at (%d, %d), client area at (%d, %d)", frame.x(), frame.y(), clientTopLeft.x(),
          clientTopLeft.y());
}

QTEST_MAIN(tst_WindowPlacement)
#include "tst_window_placement.moc"
