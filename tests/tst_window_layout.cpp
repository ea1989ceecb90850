/*
 * Tests the main window that FormFixture builds, using a fresh fixture for each test: init shows
 * it and waits until it is exposed, and cleanup destroys it and then checks that no window is left
 * behind. Geometry checks use fixed device-independent numbers for the client area and its four
 * named parts. Colour checks sample a grab of the central widget, mapped through the grab's device
 * pixel ratio. The other tests resize the window, edit the parts, walk the File menu and cycle
 * focus with Tab.
 */
#include "form_fixture.h"
#include "window_leaks.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QtTest>

using namespace Qt::StringLiterals;

// How the window looks: geometry, colours, picture, menu and tab order, checked on a grab.
// CTest runs it at 100%, 150% and 200% scale (tests/CMakeLists.txt); positions and sizes are
// in device-independent pixels at every scale.
class tst_WindowLayout : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clientArea();
    void partGeometry_data();
    void partGeometry();
    void pixels_data();
    void pixels();
    void greyBeyondThePicture();
    void pictureIsSharp();
    void resizingMovesNothing();
    void partSettings();
    void menu();
    void tabOrder();

private:
    QColor pixelAt(QPoint clientPoint);
    // findChild returns null when no child has this object name.
    QWidget *part(const QString &name) const { return m_form->window->findChild<QWidget *>(name); }
    std::unique_ptr<FormFixture> m_form;
};

void tst_WindowLayout::init()
{
    m_form = std::make_unique<FormFixture>();
    m_form->window->show();
    // Until the window is exposed, grabs and geometry would not show its real layout.
    QVERIFY(QTest::qWaitForWindowExposed(m_form->window.get()));
}

void tst_WindowLayout::cleanup()
{
    // The fixture is released first so that its window is already gone when the leak check runs.
    m_form.reset();
    QUIBBET_VERIFY_NO_WINDOW_LEFT();
}

QColor tst_WindowLayout::pixelAt(QPoint clientPoint)
{
    const QImage grab = m_form->window->centralWidget()->grab().toImage();
    // Scaled, the grab has more pixels than the window has device-independent ones.
    return grab.pixelColor((QPointF(clientPoint) * grab.devicePixelRatio()).toPoint());
}

void tst_WindowLayout::clientArea()
{
    QWidget *client = m_form->window->centralWidget();
    QCOMPARE(client->size(), QSize(806, 758));
    QCOMPARE(client->mapTo(m_form->window.get(), QPoint(0, 0)),
             QPoint(0, m_form->window->menuBar()->height()));
    // The window's geometry starts below any frame, and the client's position inside it already
    // includes the menu bar's height.
    QCOMPARE(m_form->window->geometry().topLeft() + client->pos(), QPoint(73, 120));
    QVERIFY(!m_form->window->windowIcon().isNull());
}

void tst_WindowLayout::partGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("Label1") << "Label1" << QRect(96, 88, 633, 17);
    QTest::newRow("txtURLbox") << "txtURLbox" << QRect(96, 104, 641, 25);
    QTest::newRow("txtNote") << "txtNote" << QRect(96, 136, 641, 497);
    QTest::newRow("Command1") << "Command1" << QRect(640, 640, 97, 25);
}

void tst_WindowLayout::partGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QWidget *widget = part(name);
    QCOMPARE(widget->parentWidget(), m_form->window->centralWidget());
    QCOMPARE(widget->geometry(), geometry);
    QVERIFY(widget->isVisible());
}

void tst_WindowLayout::pixels_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("tolerance");

    // Solid widget colours must match exactly, while the picture rows accept up to 90 per channel.
    QTest::newRow("inside the note box") << QPoint(400, 400) << QColor(128, 64, 64) << 0;
    QTest::newRow("label's end, past its text") << QPoint(726, 96) << QColor(Qt::black) << 0;
    QTest::newRow("picture, top left") << QPoint(20, 20) << QColor(0, 0, 0) << 90;
    QTest::newRow("picture, left of the note box") << QPoint(40, 400) << QColor(0, 0, 0) << 90;
    QTest::newRow("picture, right of the parts") << QPoint(780, 300) << QColor(0, 0, 0) << 90;
    QTest::newRow("picture, bottom") << QPoint(400, 730) << QColor(0, 0, 0) << 90;
    QTest::newRow("picture, bottom right corner") << QPoint(805, 757) << QColor(0, 0, 0) << 90;
}

void tst_WindowLayout::pixels()
{
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);
    QFETCH(int, tolerance);

    const QColor actual = pixelAt(at);
    // Distance is the largest single-channel difference: actual (30, 80, 10) against black gives
    // 80, which passes a tolerance of 90.
    const int distance = std::max({std::abs(actual.red() - expected.red()),
                                   std::abs(actual.green() - expected.green()),
                                   std::abs(actual.blue() - expected.blue())});
    QVERIFY2(distance <= tolerance, qPrintable(actual.name()));
}

void tst_WindowLayout::greyBeyondThePicture()
{
    // The picture is 1024x768, so after the window grows past it, both (1100, 200) and (300, 850)
    // fall outside the picture; QTRY waits until the new size reaches the layout.
    m_form->window->resize(1200, 950);
    QTRY_VERIFY(m_form->window->centralWidget()->width() > 1024);
    QCOMPARE(pixelAt(QPoint(1100, 200)), QColor(192, 192, 192));
    QCOMPARE(pixelAt(QPoint(300, 850)), QColor(192, 192, 192));
}

// The picture is drawn pixel for pixel from the file made for the screen's scale, rather than
// enlarged from the smaller one, which would blur its text.
void tst_WindowLayout::pictureIsSharp()
{
    const QImage grab = m_form->window->centralWidget()->grab().toImage();
    const qreal scale = grab.devicePixelRatio();
    const QImage picture(scale > 1 ? u":/background@2x.jpg"_s : u":/background.jpg"_s);
    QCOMPARE(picture.size(), QSize(1024, 768) * (scale > 1 ? 2 : 1));
    // At a fractional scale the larger picture is drawn reduced, so only nearly alike.
    const qreal reduction = picture.width() / (1024 * scale);
    const int tolerance = reduction == 1 ? 0 : 60;
    // The margin above the label shows nothing but the picture.
    int worst = 0;
    // Samples every third row and every seventh column across the top 80 rows.
    for (int y = 0; y < 80; y += 3) {
        for (int x = 0; x < 800; x += 7) {
            // At scale 1.5, the client point (10, 10) becomes device pixel (15, 15), which reads
            // picture pixel (20, 20).
            const QPoint device = (QPointF(x, y) * scale).toPoint();
            const QColor shown = grab.pixelColor(device);
            const QColor drawn = picture.pixelColor((QPointF(device) * reduction).toPoint());
            worst = std::max({worst, std::abs(shown.red() - drawn.red()),
                              std::abs(shown.green() - drawn.green()),
                              std::abs(shown.blue() - drawn.blue())});
        }
    }
    QVERIFY2(worst <= tolerance, qPrintable(QString::number(worst)));
}

void tst_WindowLayout::resizingMovesNothing()
{
    const QStringList names{u"Label1"_s, u"txtURLbox"_s, u"txtNote"_s, u"Command1"_s};
    QList<QRect> before;
    for (const QString &name : names)
        before.append(part(name)->geometry());

    // One size is larger than the client area and one smaller; QTRY waits until the window manager
    // has applied each resize.
    for (const QSize size : {QSize(1300, 1000), QSize(300, 200)}) {
        m_form->window->resize(size);
        QTRY_COMPARE(m_form->window->size(), size);
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(part(names.at(i))->geometry(), before.at(i));
    }
}

void tst_WindowLayout::partSettings()
{
    auto *note = qobject_cast<NoteView *>(part(u"txtNote"_s));
    QVERIFY(note);
    // No wrapping: a line wider than the box stays one row and runs on past its right edge.
    const QString line(200, u'w');
    note->setText(line);
    QCOMPARE(note->rowCount(), 1);
    // If the line wrapped, the cursor at its end would stay inside the viewport.
    QVERIFY(note->cursorRect(line.size()).left() > note->viewport()->width());
    QVERIFY(note->verticalScrollBar()->isVisible());
    QVERIFY(note->horizontalScrollBar()->isVisible());
    // Editable: a key types into it.
    QTest::keyClick(note, Qt::Key_X);
    // The expected text puts x before the line, so the cursor must sit at the start after setText.
    QCOMPARE(note->text(), u'x' + line);
    QCOMPARE(note->palette().color(QPalette::Text), QColor(Qt::white));

    auto *label = qobject_cast<QLabel *>(part(u"Label1"_s));
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    QCOMPARE(label->palette().color(QPalette::WindowText),
             QApplication::palette().color(QPalette::HighlightedText));

    auto *url = qobject_cast<QLineEdit *>(part(u"txtURLbox"_s));
    // QLineEdit's default limit is 32767 characters; this checks that it was raised to the largest
    // int.
    QVERIFY(url->maxLength() >= std::numeric_limits<int>::max());
    QVERIFY(!url->isReadOnly());

    auto *button = qobject_cast<QPushButton *>(part(u"Command1"_s));
    QVERIFY(!button->isDefault());
    QVERIFY(!button->autoDefault());
}

void tst_WindowLayout::menu()
{
    const QList<QAction *> menus = m_form->window->menuBar()->actions();
    QCOMPARE(menus.size(), 1);
    // The ampersand makes Alt+F the key that opens the menu.
    QCOMPARE(menus.constFirst()->text(), QStringLiteral("&File"));
    QCOMPARE(menus.constFirst()->menu()->objectName(), QStringLiteral("mnuFile"));

    QStringList items;
    for (QAction *item : menus.constFirst()->menu()->actions()) {
        QVERIFY(!item->isSeparator());
        QVERIFY(item->shortcut().isEmpty());
        QVERIFY(item->isEnabled() && item->isVisible() && !item->isCheckable());
        // Each entry pairs the object name with its text, so a renamed action, a changed label or
        // a different order each fails the comparison.
        items.append(item->objectName() + u'=' + item->text());
    }
    QCOMPARE(items, QStringList({u"mnuItemHTML=Save As &HTML..."_s,
                                 u"mnuItemSave=&Save As Text..."_s, u"mnuItemExit=E&xit"_s}));
}

void tst_WindowLayout::tabOrder()
{
    // Keyboard focus is only given once the window is active. The label has NoFocus, so Tab cycles
    // through the note, the URL box and the button and then comes back to the note.
    QVERIFY(QTest::qWaitForWindowActive(m_form->window.get()));
    QCOMPARE(QApplication::focusWidget(), part(u"txtNote"_s));
    for (const QString &next : {u"txtURLbox"_s, u"Command1"_s, u"txtNote"_s}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), part(next));
    }
}

QTEST_MAIN(tst_WindowLayout)
#include "tst_window_layout.moc"
