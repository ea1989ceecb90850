#include "form_fixture.h"
#include "http_fixture.h"
#include "platform/curl/curl_inet.h"
#include "platform/transfer/desktop_proxy.h"
#include "window_leaks.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The Retrieve command with the real transfer against the test's own loopback server: what
// the note box and the message boxes show.
class tst_RetrieveFetch : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void initTestCase();
    void fetch_data();
    void fetch();

private:
    HttpFixture m_server;
};

void tst_RetrieveFetch::cleanup()
{
    QUIBBET_VERIFY_NO_WINDOW_LEFT();
}

namespace {
const QString previousNote = QStringLiteral("kept text");

} // namespace

void tst_RetrieveFetch::initTestCase()
{
    // Only the loopback server is used: no proxy from the environment or the desktop.
    for (const char *name : curlProxyVariables)
        qunsetenv(name);
    qputenv("GIO_USE_PROXY_RESOLVER", "dummy");

    m_server.route("/page", HttpReply::document("<html>\n<p>caf\xc3\xa9</p>\r\n</html>\n"));
    m_server.route("/empty", HttpReply::document(""));
}

// What the transfer gives for each kind of answer is tested on the transfer itself; here, that
// the window shows it: a document, an empty one, a failure.
void tst_RetrieveFetch::fetch_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("failure");

    const QString server = m_server.url("");
    QTest::newRow("a document") << server + u"/page"_s << u"<html>\n<p>caf\u00e9</p>\r\n</html>\n"_s
                                << "";
    QTest::newRow("an empty document") << server + u"/empty"_s << ""
                                       << "";
    QTest::newRow("a failure") << server + u"/missing"_s << previousNote << "HTTP 404 Not Found";
}

void tst_RetrieveFetch::fetch()
{
    QFETCH(QString, url);
    QFETCH(QString, note);
    QFETCH(QString, failure);

    FormFixture form(nullptr, [](std::shared_ptr<BackgroundWait> wait) {
        return std::make_unique<CurlInet>(TransferLimits{}, std::move(wait));
    });
    form.txtNote()->setText(previousNote);
    form.txtURLbox()->setText(url);
    QTest::mouseClick(form.Command1(), Qt::LeftButton);

    QCOMPARE(form.txtNote()->text(), note);
    QList<FakeMessageBox::Shown> expected;
    if (!failure.isEmpty())
        expected.append({QStringLiteral("Error opening URL"), failure});
    QCOMPARE(form.messages->shown, expected);
}

QTEST_MAIN(tst_RetrieveFetch)
#include "tst_retrieve_fetch.moc"
