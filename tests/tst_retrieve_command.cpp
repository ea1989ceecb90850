#include "form_fixture.h"
#include "window_leaks.h"

#include <QtTest>
#include <new>

using namespace Qt::StringLiterals;

// The Retrieve command against a scripted transfer: what reaches the fetch, what the note box
// and the message boxes show.
class tst_RetrieveCommand : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void lengthCheck_data();
    void lengthCheck();
    void failureKeepsTheNote_data();
    void failureKeepsTheNote();
    void cancelShowsNothing();
    void emptyDocumentEmptiesTheNote();
    void eachClickFetchesAgain();
};

void tst_RetrieveCommand::cleanup()
{
    QUIBBET_VERIFY_NO_WINDOW_LEFT();
}

namespace {
const QString previousNote = QStringLiteral("typed by the user\r\nsecond line");

void retrieve(FormFixture &form, const QString &url)
{
    form.txtURLbox()->setText(url);
    QTest::mouseClick(form.Command1(), Qt::LeftButton);
}
} // namespace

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
    QTest::newRow("no usable address still goes to the fetch") << "not an address" << true;
}

void tst_RetrieveCommand::lengthCheck()
{
    QFETCH(QString, url);
    QFETCH(bool, fetched);

    FormFixture form;
    form.txtNote()->setPlainText(previousNote);
    form.inet->answer = [](const QString &) { return QStringLiteral("<html>document</html>"); };
    retrieve(form, url);

    QCOMPARE(form.window->lastURL(), url);
    if (fetched) {
        QCOMPARE(form.inet->urls, QStringList{url});
        QCOMPARE(form.txtNote()->toPlainText(), QStringLiteral("<html>document</html>"));
        QVERIFY(form.messages->shown.isEmpty());
    } else {
        QVERIFY(form.inet->urls.isEmpty());
        QCOMPARE(form.txtNote()->toPlainText(), QStringLiteral("typed by the user\nsecond line"));
        const QList<FakeMessageBox::Shown> expected{
            {u"Enter valid document name in the URL box"_s, u"Quibbet"_s}};
        QCOMPARE(form.messages->shown, expected);
    }
}

void tst_RetrieveCommand::failureKeepsTheNote_data()
{
    QTest::addColumn<bool>("outOfMemory");
    QTest::addColumn<QString>("title");

    QTest::newRow("transfer failure") << false << "Could not resolve host nowhere.invalid";
    QTest::newRow("out of memory") << true << "The document is too large to hold in memory";
}

void tst_RetrieveCommand::failureKeepsTheNote()
{
    QFETCH(bool, outOfMemory);
    QFETCH(QString, title);

    FormFixture form;
    form.txtNote()->setPlainText(previousNote);
    form.inet->answer = [&](const QString &) -> QString {
        if (outOfMemory)
            throw std::bad_alloc();
        throw Failure(title);
    };
    retrieve(form, QStringLiteral("http://nowhere.invalid/"));

    const QList<FakeMessageBox::Shown> expected{{u"Error opening URL"_s, title}};
    QCOMPARE(form.messages->shown, expected);
    QCOMPARE(form.txtNote()->toPlainText(), QStringLiteral("typed by the user\nsecond line"));
    QCOMPARE(form.window->lastURL(), QStringLiteral("http://nowhere.invalid/"));
}

void tst_RetrieveCommand::cancelShowsNothing()
{
    FormFixture form;
    form.txtNote()->setPlainText(previousNote);
    form.inet->answer = [](const QString &) -> QString { throw Cancelled(); };
    retrieve(form, QStringLiteral("http://slow.example/"));

    QVERIFY(form.messages->shown.isEmpty());
    QCOMPARE(form.txtNote()->toPlainText(), QStringLiteral("typed by the user\nsecond line"));
}

void tst_RetrieveCommand::emptyDocumentEmptiesTheNote()
{
    FormFixture form;
    form.txtNote()->setPlainText(previousNote);
    retrieve(form, QStringLiteral("http://empty.example/"));

    QVERIFY(form.txtNote()->toPlainText().isEmpty());
    QVERIFY(form.messages->shown.isEmpty());
}

void tst_RetrieveCommand::eachClickFetchesAgain()
{
    FormFixture form;
    int served = 0;
    form.inet->answer = [&](const QString &) { return QStringLiteral("version %1").arg(++served); };
    const QString url = QStringLiteral("http://changing.example/");
    retrieve(form, url);
    QTest::mouseClick(form.Command1(), Qt::LeftButton);

    QCOMPARE(form.inet->urls, QStringList({url, url}));
    QCOMPARE(form.txtNote()->toPlainText(), QStringLiteral("version 2"));
}

QTEST_MAIN(tst_RetrieveCommand)
#include "tst_retrieve_command.moc"
