/*
 * Exercises the main window through FormFixture. It checks the starting texts and focus, which
 * single effect each command has, and how the program ends. It also covers how a Retrieve behaves
 * while a fetch runs on a worker under a progress dialog. The fixture's fakes record what
 * happened: inet records the URLs fetched, dialog the file dialogs shown, and messages the message
 * boxes shown. Some tests pass an InetMaker that builds a real CurlInet from fake jobs, plus a
 * third argument that sets how soon progress shows. Each test's final checks rely on the Retrieve,
 * or the event loop, having ended first.
 */
#include "fetch_fakes.h"
#include "form_fixture.h"
#include "platform/curl/curl_inet.h"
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
    void oneProgressDialogFromTransferToNote();
    void failureShowsWithoutProgress();
    void cancelWinsOverADocumentThatArrived();
    void fetchHoldsTheWindowsInput_data();
    void fetchHoldsTheWindowsInput();
};

void tst_Form1::cleanup()
{
    // Run after every test function, including each data row, so a test that leaves a window open
    // fails.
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
    // Only the length and the scheme of the default address are checked, not its full text.
    QCOMPARE(url.size(), 24);
    QVERIFY(url.startsWith(QStringLiteral("http://")));
    QVERIFY(form.txtNote()->text().isEmpty());
    QVERIFY(form.window->lastURL().isEmpty());
}

void tst_Form1::caretStartsInTheNoteBox()
{
    FormFixture form;
    form.window->show();
    // Focus is only decided once the window is active, so waiting for exposure alone would be too
    // early.
    QVERIFY(QTest::qWaitForWindowActive(form.window.get()));
    QCOMPARE(QApplication::focusWidget(), form.txtNote());
}

void tst_Form1::routesEachCommand_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("effect");

    // Each row pairs an object name with the one effect it must cause, in the same words the test
    // collects below.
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
    // The button is clicked with the mouse as a user would. The menu items are found as actions by
    // object name and triggered.
    if (trigger == QLatin1String("Command1"))
        QTest::mouseClick(form.Command1(), Qt::LeftButton);
    else
        form.action(qPrintable(trigger))->trigger();

    // The effects are gathered from every fake and compared with a one-element list. For example,
    // Save As Text must show exactly one dialog, with default extension TXT, and cause no fetch
    // and no close.
    QStringList effects;
    if (!form.inet->urls.isEmpty())
        effects.append(u"fetch"_s);
    for (const FakeCommonDialog::Shown &dialog : form.dialog->shown)
        effects.append(u"dialog "_s + dialog.defaultExt);
    if (!form.window->isVisible())
        effects.append(u"closed"_s);
    QCOMPARE(effects, QStringList{effect});
    // No command may show a message box, not even Retrieve with the default address.
    QVERIFY(form.messages->shown.isEmpty());
}

void tst_Form1::enterInTheURLBoxStartsNothing()
{
    FormFixture form;
    form.window->show();
    QVERIFY(QTest::qWaitForWindowActive(form.window.get()));
    form.txtURLbox()->setFocus();
    QTest::keyClick(form.txtURLbox(), Qt::Key_Return);
    // Both the main Return key and the keypad Enter are tried; neither may fetch.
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
    form.txtNote()->setText(QStringLiteral("never saved"));
    form.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.window.get()));

    // The zero-delay timer is queued, so the close runs inside the event loop started below.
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
    // With the quit-on-last-window-closed default, closing the window ends exec with 0. The guard
    // instead ends it with 1 after 10 s.
    QCOMPARE(QApplication::exec(), 0);

    QVERIFY(!form.window->isVisible());
    QVERIFY(form.messages->shown.isEmpty());
    // The note holds unsaved text, yet ending the program asks nothing and offers no save.
    QVERIFY(form.dialog->shown.isEmpty());
}

namespace {
// A document whose preparing outlasts many turns of the waiting loop.
QString linesOfADocument()
{
    QString lines;
    // 200,000 lines of 23 characters each make 4,600,000 characters.
    for (int i = 0; i < 200'000; ++i)
        lines += u"a line of the document\n"_s;
    return lines;
}

// A fetch that brings text once the gate opens, and opens gone as its thread lets it go, when
// the text is already the window's to take.
class ArrivingJob : public GatedJob {
public:
    ArrivingJob(std::shared_ptr<Gate> gate, std::shared_ptr<Gate> gone)
        : GatedJob(std::move(gate), u"the late document"_s)
        , m_gone(std::move(gone))
    {
    }
    // Opening gone in the destructor lets the test know the job's thread has let it go. By then
    // the text is ready for the window.
    ~ArrivingJob() override { m_gone->open(); }
    ArrivingJob(const ArrivingJob &) = delete;
    ArrivingJob &operator=(const ArrivingJob &) = delete;

private:
    std::shared_ptr<Gate> m_gone;
};
} // namespace

void tst_Form1::closingDuringARetrieveEndsTheProgram_data()
{
    QTest::addColumn<bool>("duringBuild");
    QTest::addColumn<bool>("progressFirst");
    QTest::newRow("before the progress shows") << false << false;
    QTest::newRow("while the progress shows") << false << true;
    QTest::newRow("preparing the document, before the progress shows") << true << false;
    QTest::newRow("preparing the document, while the progress shows") << true << true;
}

void tst_Form1::closingDuringARetrieveEndsTheProgram()
{
    QFETCH(bool, duringBuild);
    QFETCH(bool, progressFirst);

    // Either the fetch never ends, or it brings a document whose preparing outlasts the loop's
    // first turn. The progress shows at once, or not before the window closes.
    auto gate = std::make_shared<Gate>();
    // Left empty when duringBuild is true. form.inet's answer then hands over the document
    // instead.
    InetMaker stuck;
    if (!duringBuild)
        stuck = [gate](std::shared_ptr<BackgroundWait> wait) {
            return std::make_unique<CurlInet>(
                [gate](const QString &) { return std::make_unique<StuckJob>(gate); },
                std::move(wait));
        };
    // Following the test's own comment: 0 shows progress at once, while 3600 * 1000 keeps it from
    // showing before the window closes.
    FormFixture form(nullptr, stuck, progressFirst ? 0 : 3600 * 1000);
    // Closed by the first event that the waiting loop takes.
    const auto closeSoon = [&form] {
        // Closes through the window handle, as a window manager would, rather than calling the
        // widget's close.
        QTimer::singleShot(0, form.window.get(), [&form] { form.window->windowHandle()->close(); });
    };
    QString lines;
    if (duringBuild) {
        lines = linesOfADocument();
        // Runs when the fetch is made. Without progress it queues the close right then, so the
        // close lands while the document is being prepared.
        form.inet->answer = [&](const QString &) {
            if (!progressFirst)
                closeSoon();
            return lines;
        };
    }
    form.txtNote()->setText(QStringLiteral("kept"));
    form.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.window.get()));

    const AsProgressShows user([&](QProgressDialog &dialog) {
        // The dialog must carry the preparing label only in the rows where a document arrived.
        QCOMPARE(dialog.labelText() == u"Preparing the document..."_s, duringBuild);
        closeSoon();
    });
    // Queued so the click runs inside exec. For a stuck fetch without progress, the close is
    // queued ahead of it, so the first event the waiting loop takes is the close.
    QTimer::singleShot(0, form.window.get(), [&] {
        if (!duringBuild && !progressFirst)
            closeSoon();
        form.Command1()->click();
    });

    {
        const Deadline deadline([gate] { gate->open(); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY2(!deadline.expired(), "the program waited for the retrieve to end");
    }
    // The user only acts where progress shows, so acted() must match progressFirst.
    QCOMPARE(user.acted(), progressFirst);
    QVERIFY(!form.window->isVisible());
    QVERIFY(!shownProgressDialog());
    // Neither a document nor an empty text may replace the note.
    QCOMPARE(form.txtNote()->text(), QStringLiteral("kept"));
    gate->open();
}

// A Retrieve shows one progress dialog from the transfer to the prepared document, so that
// Cancel is there throughout.
void tst_Form1::oneProgressDialogFromTransferToNote()
{
    const QString lines = linesOfADocument();
    auto gate = std::make_shared<Gate>();
    FormFixture form(
        nullptr,
        [&](std::shared_ptr<BackgroundWait> wait) {
            return std::make_unique<CurlInet>(
                [&](const QString &) { return std::make_unique<GatedJob>(gate, lines); },
                std::move(wait));
        },
        0);
    // The transfer ends once its progress shows; preparing the document then takes a while.
    const AsProgressShows user([&](QProgressDialog &) { gate->open(); });
    // A count of one means a single dialog spans the transfer and the preparing, not one dialog
    // for each.
    const ProgressShowCount showing;

    form.txtURLbox()->setText(QStringLiteral("http://example.test/"));
    // The checks right after this rely on click() returning only once the Retrieve has ended.
    form.Command1()->click();

    QVERIFY(user.acted());
    QCOMPARE(showing.shows, 1);
    QCOMPARE(form.txtNote()->text(), lines);
    QVERIFY(!shownProgressDialog());
}

// A transfer that fails after its progress showed ends the waiting: its message shows alone.
void tst_Form1::failureShowsWithoutProgress()
{
    auto gate = std::make_shared<Gate>();
    FormFixture form(
        nullptr,
        [&](std::shared_ptr<BackgroundWait> wait) {
            return std::make_unique<CurlInet>(
                [&](const QString &) { return std::make_unique<FailingJob>(gate); },
                std::move(wait));
        },
        0);
    const AsProgressShows user([&](QProgressDialog &) { gate->open(); });
    bool progressBesideTheMessage = true;
    // Runs when the message shows and records whether a progress dialog is shown beside it. It
    // starts as true, so a message that never shows also fails.
    form.messages->whenShown = [&] { progressBesideTheMessage = shownProgressDialog(); };

    form.txtURLbox()->setText(QStringLiteral("http://example.test/"));
    form.Command1()->click();

    QVERIFY(user.acted());
    const QList<FakeMessageBox::Shown> expected{{u"Error opening URL"_s, u"refused"_s}};
    QCOMPARE(form.messages->shown, expected);
    QVERIFY(!progressBesideTheMessage);
}

// A Cancel clicked when the document has already arrived still cancels: the user asked for the
// note as it was.
void tst_Form1::cancelWinsOverADocumentThatArrived()
{
    auto gate = std::make_shared<Gate>();
    auto gone = std::make_shared<Gate>();
    FormFixture form(
        nullptr,
        [&](std::shared_ptr<BackgroundWait> wait) {
            return std::make_unique<CurlInet>(
                [&](const QString &) { return std::make_unique<ArrivingJob>(gate, gone); },
                std::move(wait));
        },
        0);
    bool arrived = false;
    const AsProgressShows user([&](QProgressDialog &dialog) {
        gate->open();
        // Waits up to 60 s for the job to be destroyed, so Cancel is clicked only after the
        // document is ready to take.
        arrived = gone->waitFor(std::chrono::seconds(60));
        // Cancel comes after the document arrived, yet the note must stay as it was and no message
        // may show.
        dialog.findChild<QPushButton *>()->click();
    });
    form.txtNote()->setText(QStringLiteral("kept"));

    form.txtURLbox()->setText(QStringLiteral("http://example.test/"));
    form.Command1()->click();

    QVERIFY(user.acted());
    QVERIFY(arrived);
    QCOMPARE(form.txtNote()->text(), QStringLiteral("kept"));
    QVERIFY(form.messages->shown.isEmpty());
    QVERIFY(!shownProgressDialog());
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
    // Counts the factory's calls. The stuck job never ends, so a second fetch would only show up
    // here.
    int fetches = 0;
    FormFixture form(
        nullptr,
        [&](std::shared_ptr<BackgroundWait> wait) {
            return std::make_unique<CurlInet>(
                [&](const QString &) {
                    // A second one would wait behind the first for ever.
                    if (++fetches > 1)
                        throw Failure(QStringLiteral("a second fetch started"));
                    return std::make_unique<StuckJob>(gate);
                },
                std::move(wait));
        },
        50);
    form.txtNote()->setText(QStringLiteral("kept"));
    form.window->show();
    QVERIFY(QTest::qWaitForWindowActive(form.window.get()));

    QTimer user;
    whenProgressShows(user, [&](QProgressDialog &dialog) {
        if (input == QLatin1String("click")) {
            // A second click tries to start another Retrieve while the first is still running.
            QTest::mouseClick(form.Command1(), Qt::LeftButton);
        } else if (input == QLatin1String("type")) {
            form.txtNote()->setFocus();
            QTest::keyClicks(form.txtNote(), QStringLiteral("typed"));
        } else {
            // The window can be made active beside the dialog, which is not modal.
            QApplication::setActiveWindow(form.window.get());
            QTest::keyClick(form.window.get(), Qt::Key_F, Qt::AltModifier);
            // Alt+F then H tries to reach a File menu item by keyboard. The checks below want no
            // file dialog and no open popup.
            QTest::keyClick(form.window.get(), Qt::Key_H);
        }
        // The dialog's push button is clicked as Cancel, so the Retrieve ends and control returns
        // to the checks.
        dialog.findChild<QPushButton *>()->click();
    });
    form.Command1()->click();

    QCOMPARE(fetches, 1);
    QCOMPARE(form.txtNote()->text(), QStringLiteral("kept"));
    QVERIFY(form.dialog->shown.isEmpty());
    QVERIFY(!QApplication::activePopupWidget());
    // Frees the stuck worker before the gate's other owners go away.
    gate->open();
}

QTEST_MAIN(tst_Form1)
#include "tst_form1.moc"
