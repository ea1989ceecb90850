#include "fetch_fakes.h"
#include "form_fixture.h"
#include "platform/curl_inet.h"
#include "platform/note_document.h"
#include "window_leaks.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QtTest>

using namespace Qt::StringLiterals;

// The window's parts, its start, the routing of its commands and its end.
class tst_Form1 : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void startsWithItsPartsAndTexts();
    void caretStartsInTheNoteBox();
    void routesEachCommand_data();
    void routesEachCommand();
    void enterInTheURLBoxStartsNothing();
    void endingTheProgram_data();
    void endingTheProgram();
    void closingDuringARetrieveEndsTheProgram_data();
    void closingDuringARetrieveEndsTheProgram();
    void fetchHoldsTheWindowsInput_data();
    void fetchHoldsTheWindowsInput();
};

void tst_Form1::cleanup()
{
    QUIBBET_VERIFY_NO_WINDOW_LEFT();
}

void tst_Form1::startsWithItsPartsAndTexts()
{
    FormFixture form;
    QCOMPARE(form.window->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.window->windowTitle(), QStringLiteral("Vantrope"));
    QCOMPARE(form.Command1()->text(), QStringLiteral("Retrieve HTML"));
    QCOMPARE(form.window->findChild<QLabel *>(u"Label1"_s)->text(),
             QStringLiteral("Enter URL and hit the Retrieve Button. Then click FILE at the top "
                            "to save code."));

    const QString url = form.txtURLbox()->text();
    QCOMPARE(url.size(), 24);
    QVERIFY(url.startsWith(QStringLiteral("http://")));
    QVERIFY(form.txtNote()->toPlainText().isEmpty());
    QVERIFY(form.window->lastURL().isEmpty());
}

void tst_Form1::caretStartsInTheNoteBox()
{
    FormFixture form;
    form.window->show();
    QVERIFY(QTest::qWaitForWindowActive(form.window.get()));
    QCOMPARE(QApplication::focusWidget(), form.txtNote());
}

void tst_Form1::routesEachCommand_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("effect");

    QTest::newRow("Retrieve HTML") << "Command1"
                                   << "fetch";
    QTest::newRow("Save As HTML") << "mnuItemHTML"
                                  << "dialog HTM";
    QTest::newRow("Save As Text") << "mnuItemSave"
                                  << "dialog TXT";
    QTest::newRow("Exit") << "mnuItemExit"
                          << "closed";
}

// Each command, used as the user uses it, has its own effect and none of the others'.
void tst_Form1::routesEachCommand()
{
    QFETCH(QString, trigger);
    QFETCH(QString, effect);

    FormFixture form;
    form.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.window.get()));
    if (trigger == QLatin1String("Command1"))
        QTest::mouseClick(form.Command1(), Qt::LeftButton);
    else
        form.action(qPrintable(trigger))->trigger();

    QStringList effects;
    if (!form.inet->urls.isEmpty())
        effects.append(u"fetch"_s);
    for (const FakeCommonDialog::Shown &dialog : form.dialog->shown)
        effects.append(u"dialog "_s + dialog.defaultExt);
    if (!form.window->isVisible())
        effects.append(u"closed"_s);
    QCOMPARE(effects, QStringList{effect});
    QVERIFY(form.messages->shown.isEmpty());
}

void tst_Form1::enterInTheURLBoxStartsNothing()
{
    FormFixture form;
    form.window->show();
    QVERIFY(QTest::qWaitForWindowActive(form.window.get()));
    form.txtURLbox()->setFocus();
    QTest::keyClick(form.txtURLbox(), Qt::Key_Return);
    QTest::keyClick(form.txtURLbox(), Qt::Key_Enter);
    QVERIFY(form.inet->urls.isEmpty());
    QVERIFY(form.messages->shown.isEmpty());
}

void tst_Form1::endingTheProgram_data()
{
    QTest::addColumn<bool>("byExit");
    QTest::newRow("File, Exit") << true;
    QTest::newRow("closing the window") << false;
}

void tst_Form1::endingTheProgram()
{
    QFETCH(bool, byExit);

    FormFixture form;
    form.txtNote()->setPlainText(QStringLiteral("never saved"));
    form.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.window.get()));

    QTimer::singleShot(0, form.window.get(), [&] {
        if (byExit)
            form.action("mnuItemExit")->trigger();
        else
            form.window->windowHandle()->close();
    });
    // Should the window stay, the event loop ends with a code that fails the test.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    QCOMPARE(QApplication::exec(), 0);

    QVERIFY(!form.window->isVisible());
    QVERIFY(form.messages->shown.isEmpty());
    QVERIFY(form.dialog->shown.isEmpty());
}

void tst_Form1::closingDuringARetrieveEndsTheProgram_data()
{
    QTest::addColumn<bool>("duringBuild");
    QTest::addColumn<bool>("progressFirst");
    QTest::newRow("in the first half second") << false << false;
    QTest::newRow("while the progress shows") << false << true;
    QTest::newRow("preparing the document, in the first half second") << true << false;
    QTest::newRow("preparing the document, while the progress shows") << true << true;
}

void tst_Form1::closingDuringARetrieveEndsTheProgram()
{
    QFETCH(bool, duringBuild);
    QFETCH(bool, progressFirst);

    // Either the fetch never ends, or it brings a document of as many lines as the note box
    // holds, which takes a while to prepare.
    auto gate = std::make_shared<Gate>();
    QString lines;
    std::unique_ptr<Inet> stuck;
    if (!duringBuild)
        stuck = std::make_unique<CurlInet>(
            TransferLimits{}, [gate](const QString &) { return std::make_unique<StuckJob>(gate); });
    FormFixture form(nullptr, std::move(stuck));
    if (duringBuild) {
        for (qsizetype i = 1; i < noteLineLimit; ++i)
            lines += u"a line of the document\n"_s;
        form.inet->answer = [&lines](const QString &) { return lines; };
    }
    form.txtNote()->setPlainText(QStringLiteral("kept"));
    form.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.window.get()));

    QTimer::singleShot(0, form.window.get(), [&] { form.Command1()->click(); });
    QTimer user;
    connect(&user, &QTimer::timeout, form.window.get(), [&] {
        if (progressFirst && !shownProgressDialog())
            return;
        user.stop();
        form.window->windowHandle()->close();
    });
    user.start(progressFirst ? 20 : 100);

    {
        const Deadline deadline([gate] { gate->open(); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY2(!deadline.expired(), "the program waited for the retrieve to end");
    }
    QVERIFY(!form.window->isVisible());
    QVERIFY(!shownProgressDialog());
    QCOMPARE(form.txtNote()->toPlainText(), QStringLiteral("kept"));
    QVERIFY(form.messages->shown.isEmpty());
    gate->open();
}

void tst_Form1::fetchHoldsTheWindowsInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("a click on Retrieve HTML") << "click";
    QTest::newRow("typing in the note box") << "type";
    QTest::newRow("Alt+F for the File menu") << "menu";
}

// While the progress shows, the window's commands cannot start and its boxes keep their text.
void tst_Form1::fetchHoldsTheWindowsInput()
{
    QFETCH(QString, input);

    auto gate = std::make_shared<Gate>();
    int fetches = 0;
    TransferLimits limits;
    limits.progressDelayMs = 50;
    FormFixture form(nullptr, std::make_unique<CurlInet>(limits, [&](const QString &) {
                         // A second one would wait behind the first for ever.
                         if (++fetches > 1)
                             throw Failure(QStringLiteral("a second fetch started"));
                         return std::make_unique<StuckJob>(gate);
                     }));
    form.txtNote()->setPlainText(QStringLiteral("kept"));
    form.window->show();
    QVERIFY(QTest::qWaitForWindowActive(form.window.get()));

    QTimer user;
    whenProgressShows(user, [&](QProgressDialog &dialog) {
        if (input == QLatin1String("click")) {
            QTest::mouseClick(form.Command1(), Qt::LeftButton);
        } else if (input == QLatin1String("type")) {
            form.txtNote()->setFocus();
            QTest::keyClicks(form.txtNote(), QStringLiteral("typed"));
        } else {
            // The window can be made active beside the dialog, which is not modal.
            QApplication::setActiveWindow(form.window.get());
            QTest::keyClick(form.window.get(), Qt::Key_F, Qt::AltModifier);
            QTest::keyClick(form.window.get(), Qt::Key_H);
        }
        dialog.findChild<QPushButton *>()->click();
    });
    form.Command1()->click();

    QCOMPARE(fetches, 1);
    QCOMPARE(form.txtNote()->toPlainText(), QStringLiteral("kept"));
    QVERIFY(form.dialog->shown.isEmpty());
    QVERIFY(!QApplication::activePopupWidget());
    gate->open();
}

QTEST_MAIN(tst_Form1)
#include "tst_form1.moc"
