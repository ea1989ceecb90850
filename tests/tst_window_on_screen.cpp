#include "x_session.h"

#include <QFileInfo>
#include <QRect>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Long enough for a loaded machine; only a failing test waits this long.
constexpr int deadlineMs = 20000;

constexpr QSize clientArea(806, 758);

} // namespace

// Where the real program's window lands on X screens of common sizes under a window manager
// that puts a title bar above it: the stored place where the window fits, else moved up and
// left just enough with its title bar in view.
class tst_WindowOnScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void placement_data();
    void placement();

private:
    static QRect geometry(const XSession &x, const QString &window);
    static QMargins frameExtents(const XSession &x, const QString &window);
};

void tst_WindowOnScreen::initTestCase()
{
    const QString missing =
        missingPrograms({u"Xvfb"_s, u"openbox"_s, u"xdotool"_s, u"xwininfo"_s, u"xprop"_s});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY2(QFileInfo(QStringLiteral(QUIBBET_PROGRAM)).isExecutable(), QUIBBET_PROGRAM);
}

void tst_WindowOnScreen::placement_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("fits");

    QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
    QTest::newRow("1366x768") << QSize(1366, 768) << false;
    QTest::newRow("1280x720") << QSize(1280, 720) << false;
}

void tst_WindowOnScreen::placement()
{
    QFETCH(QSize, screen);
    QFETCH(bool, fits);

    XSession x(screen);
    QVERIFY2(x.start(), qPrintable(x.error()));
    ChildProcess program;
    const QString window = x.showProgram(program, QStringLiteral(QUIBBET_PROGRAM), x.environment());
    QVERIFY2(!window.isEmpty(), qPrintable(x.error()));

    // The window manager has framed the window once it is active.
    const QRect inside = geometry(x, window);
    const QMargins frame = frameExtents(x, window);
    const QRect outside = inside.marginsAdded(frame);
    const int menuHeight = inside.height() - clientArea.height();
    qInfo("frame at (%d, %d), client area at (%d, %d), title bar %d high", outside.x(), outside.y(),
          inside.x(), inside.y() + menuHeight, frame.top());
    QCOMPARE(inside.width(), clientArea.width());
    QVERIFY(menuHeight > 0);
    if (fits) {
        QCOMPARE(inside.topLeft() + QPoint(0, menuHeight), QPoint(73, 120));
        QVERIFY(QRect(QPoint(0, 0), screen).contains(outside));
    } else {
        QCOMPARE(outside.topLeft(), QPoint(73, 0));
        QVERIFY(outside.right() < screen.width());
    }
}

QRect tst_WindowOnScreen::geometry(const XSession &x, const QString &window)
{
    QByteArray info;
    if (!x.run(u"xwininfo"_s, {u"-id"_s, window}, &info))
        return {};
    QRect geometry;
    for (const QByteArray &line : info.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(':');
        if (parts.size() != 2)
            continue;
        const int value = parts.at(1).trimmed().toInt();
        if (parts.at(0) == "Absolute upper-left X")
            geometry.moveLeft(value);
        else if (parts.at(0) == "Absolute upper-left Y")
            geometry.moveTop(value);
        else if (parts.at(0) == "Width")
            geometry.setWidth(value);
        else if (parts.at(0) == "Height")
            geometry.setHeight(value);
    }
    return geometry;
}

// Left, right, top and bottom, as the window manager announces them.
QMargins tst_WindowOnScreen::frameExtents(const XSession &x, const QString &window)
{
    QByteArray property;
    x.run(u"xprop"_s, {u"-id"_s, window, u"_NET_FRAME_EXTENTS"_s}, &property);
    const QList<QByteArray> values = property.mid(property.indexOf('=') + 1).split(',');
    if (values.size() != 4)
        return {};
    return {values.at(0).trimmed().toInt(), values.at(2).trimmed().toInt(),
            values.at(1).trimmed().toInt(), values.at(3).trimmed().toInt()};
}

QTEST_GUILESS_MAIN(tst_WindowOnScreen)
#include "tst_window_on_screen.moc"
