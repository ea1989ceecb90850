/*
 * Shows QtMessageBox's box offscreen and reads back what a user would see. A zero-delay timer runs
 * inside the box's modal loop, records its window title and the accessible names of its visible,
 * non-empty labels, then accepts it so MsgBox returns. The rows check three cases: an empty title
 * gives the window title "Quibbet"; a failure's reason passed as the title appears both as the
 * window title and as a label; and text that looks like markup must read back exactly as given.
 */
#include "platform/qt/qt_message_box.h"
#include "window_leaks.h"

#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

using namespace Qt::StringLiterals;

// Qt's message box as the program shows it, offscreen: its title, and the text that its
// labels show, as a screen reader reads them.
class tst_MessageBox : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void shownText_data();
    void shownText();
};

void tst_MessageBox::cleanup()
{
    QUIBBET_VERIFY_NO_WINDOW_LEFT();
}

void tst_MessageBox::shownText_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("windowTitle");
    QTest::addColumn<QStringList>("labels");

    // Passed as the title, this reason is expected as the window title and as the second label.
    const QString refused = u"Could not connect to 127.0.0.1 port 1: connection refused"_s;
    QTest::newRow("application's title")
        << "Enter valid document name in the URL box"
        << ""
        << "Quibbet" << QStringList{u"Enter valid document name in the URL box"_s};
    QTest::newRow("failure's reason") << "Error opening URL" << refused << refused
                                      << QStringList{u"Error opening URL"_s, refused};
    const QString markup = u"The server said <b>no</b> & <a href=\"http://a.b/\">more</a>"_s;
    QTest::newRow("reason that looks like markup")
        << "Error opening URL" << markup << markup << QStringList{u"Error opening URL"_s, markup};
}

void tst_MessageBox::shownText()
{
    QFETCH(QString, prompt);
    QFETCH(QString, title);
    QFETCH(QString, windowTitle);
    QFETCH(QStringList, labels);

    QString shownTitle;
    QStringList shownLabels;
    QTimer::singleShot(0, this, [&] {
        // Polls until the box is the active modal widget, since the timer can fire before the box
        // is active.
        QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        shownTitle = box->windowTitle();
        for (QLabel *label : box->findChildren<QLabel *>()) {
            const QString text =
                QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
            // Hidden labels and labels with no text, such as one holding only an icon, are
            // skipped.
            if (label->isVisible() && !text.isEmpty())
                shownLabels.append(text);
        }
        // Accepting ends the box's modal loop, so MsgBox returns and the comparisons run.
        box->accept();
    });
    QtMessageBox messages;
    messages.MsgBox(prompt, title);

    QCOMPARE(shownTitle, windowTitle);
    QCOMPARE(shownLabels, labels);
}

QTEST_MAIN(tst_MessageBox)
#include "tst_message_box.moc"
