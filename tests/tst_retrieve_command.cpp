/*
 * Drives the form's Retrieve button through FormFixture with a scripted FakeInet. It checks which
 * URLs reach the fetch, what the note box holds afterwards and which message boxes are shown.
 * retrieve() types a URL and clicks Command1. Tests first fill the note with previousNote, so a
 * note that was kept can be told apart from one that was replaced. Rows cover the minimum length
 * of the URL text, each kind of answer the fetch can give, and that a second click fetches again.
 */
#include "form_fixture.h"
#include "window_leaks.h"

#include <QtTest>
#include <new>

using namespace Qt::StringLiterals;

// Lets a FakeInet::Answer callable travel as a QTest data column in answers_data.
Q_DECLARE_METATYPE(FakeInet::Answer)

// The Retrieve command against a scripted transfer: what reaches the fetch, what the note box
// and the message boxes show.
class tst_RetrieveCommand : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void lengthCheck_data();
    void lengthCheck();
    void answers_data();
    void answers();
    void eachClickFetchesAgain();
};

// Each test must close every window it opened, including message boxes.
void tst_RetrieveCommand::cleanup()
{
    QUIBBET_VERIFY_NO_WINDOW_LEFT();
}

namespace {
// Two lines with a CR LF, so a kept note is compared exactly, line end included.
const QString previousNote = QStringLiteral("typed by the user\r\nsecond line");

void retrieve(FormFixture &form, const QString &url)
{
    form.txtURLbox()->setText(url);
    QTest::mouseClick(form.Command1(), Qt::LeftButton);
}
} // namespace

// The URL text passes at 12 or more QString units, counted as typed. Content is not checked and
// nothing is trimmed.
void tst_RetrieveCommand::lengthCheck_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("fetched");

    QTest::newRow("empty") << "" << false;
    QTest::newRow("http:// alone, 7 characters") << "http://" << false;
    QTest::newRow("11 characters") << "http://a.bc" << false;
    QTest::newRow("12 characters") << "http://a.bcd" << true;
    QTest::newRow("12 spaces") << QString(12, u' ') << true;
    QTest::newRow("spaces around are not trimmed") << "  http://x/  " << true;
    QTest::newRow("9 characters and an emoji count 11")
        << QStringLiteral("http://ab\U0001F600") << false;
    QTest::newRow("10 characters and an emoji count 12")
        << QStringLiteral("http://abc\U0001F600") << true;
    // Only the length is checked here; whether the text is a usable address is left to the fetch.
    QTest::newRow("no usable address still goes to the fetch") << "not an address" << true;
}

void tst_RetrieveCommand::lengthCheck()
{
    QFETCH(QString, url);
    QFETCH(bool, fetched);

    FormFixture form;
    form.txtNote()->setText(previousNote);
    form.inet->answer = [](const QString &) { return QStringLiteral("<html>document</html>"); };
    retrieve(form, url);

    // lastURL records the typed text whether or not the fetch was made.
    QCOMPARE(form.window->lastURL(), url);
    if (fetched) {
        QCOMPARE(form.inet->urls, QStringList{url});
        QCOMPARE(form.txtNote()->text(), QStringLiteral("<html>document</html>"));
        QVERIFY(form.messages->shown.isEmpty());
    } else {
        // A rejected URL makes no fetch, keeps the note as it was and shows exactly one message
        // box.
        QVERIFY(form.inet->urls.isEmpty());
        QCOMPARE(form.txtNote()->text(), previousNote);
        const QList<FakeMessageBox::Shown> expected{
            {u"Enter valid document name in the URL box"_s, u"Quibbet"_s}};
        QCOMPARE(form.messages->shown, expected);
    }
}

// How each kind of answer leaves the note box and what the user is told.
void tst_RetrieveCommand::answers_data()
{
    QTest::addColumn<FakeInet::Answer>("answer");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QList<FakeMessageBox::Shown>>("messages");

    QTest::newRow("a document") << FakeInet::Answer([](const QString &) { return u"<p>new</p>"_s; })
                                << u"<p>new</p>"_s << QList<FakeMessageBox::Shown>();
    QTest::newRow("an empty document")
        << FakeInet::Answer([](const QString &) { return QString(); }) << QString()
        << QList<FakeMessageBox::Shown>();
    // A Failure's message is shown under "Error opening URL", and the note keeps its earlier text.
    QTest::newRow("a transfer failure")
        << FakeInet::Answer([](const QString &) -> QString {
               throw Failure(u"Could not resolve host nowhere.invalid"_s);
           })
        << previousNote
        << QList<FakeMessageBox::Shown>{
               {u"Error opening URL"_s, u"Could not resolve host nowhere.invalid"_s}};
    // std::bad_alloc is reported with a fixed text instead of reaching the event loop.
    QTest::newRow("out of memory")
        << FakeInet::Answer([](const QString &) -> QString { throw std::bad_alloc(); })
        << previousNote
        << QList<FakeMessageBox::Shown>{
               {u"Error opening URL"_s, u"The document is too large to hold in memory"_s}};
    // A Cancelled fetch shows nothing and leaves the note alone.
    QTest::newRow("cancelled") << FakeInet::Answer([](const QString &) -> QString {
        throw Cancelled();
    }) << previousNote << QList<FakeMessageBox::Shown>();
}

void tst_RetrieveCommand::answers()
{
    QFETCH(FakeInet::Answer, answer);
    QFETCH(QString, note);
    QFETCH(QList<FakeMessageBox::Shown>, messages);

    FormFixture form;
    form.txtNote()->setText(previousNote);
    form.inet->answer = answer;
    retrieve(form, QStringLiteral("http://nowhere.invalid/"));

    QCOMPARE(form.messages->shown, messages);
    QCOMPARE(form.txtNote()->text(), note);
    QCOMPARE(form.window->lastURL(), QStringLiteral("http://nowhere.invalid/"));
}

void tst_RetrieveCommand::eachClickFetchesAgain()
{
    FormFixture form;
    int served = 0;
    // served counts the answers given, so the note shows which fetch it came from.
    form.inet->answer = [&](const QString &) { return QStringLiteral("version %1").arg(++served); };
    const QString url = QStringLiteral("http://changing.example/");
    retrieve(form, url);
    // The second click reuses the text still in the URL box; "version 2" proves that a fresh fetch
    // replaced the first result.
    QTest::mouseClick(form.Command1(), Qt::LeftButton);

    QCOMPARE(form.inet->urls, QStringList({url, url}));
    QCOMPARE(form.txtNote()->text(), QStringLiteral("version 2"));
}

QTEST_MAIN(tst_RetrieveCommand)
#include "tst_retrieve_command.moc"
