#include "compressed_bodies.h"
#include "form_fixture.h"
#include "http_fixture.h"
#include "platform/curl/curl_inet.h"
#include "platform/note/note_text.h"
#include "window_leaks.h"

#include <QTcpServer>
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
    quint16 m_closedPort = 0;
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
    for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);

    const QByteArray page = "<html>\n<p>caf\xc3\xa9</p>\r\n</html>\n";
    m_server.route("/page", HttpReply::document(page));
    m_server.route("/old", HttpReply::redirect("/page"));
    m_server.route("/gzip", HttpReply::document(gzipped(page)).header("Content-Encoding", "gzip"));
    m_server.route("/latin",
                   HttpReply::document("<meta charset=\"iso-8859-1\">caf\xe9", "text/html"));
    m_server.route("/empty", HttpReply::document(""));
    m_server.route("/cut", HttpReply::raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf"));
    m_server.route("/to-file", HttpReply::redirect("file:///etc/passwd"));
    m_server.route("/no-content", HttpReply::status(204, "No Content"));

    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    m_closedPort = probe.serverPort();
}

void tst_RetrieveFetch::fetch_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("failure");

    const QString page = QStringLiteral("<html>\n<p>caf\u00e9</p>\r\n</html>\n");
    const QString server = m_server.url("");
    QTest::newRow("plain") << server + u"/page"_s << page << "";
    QTest::newRow("redirected") << server + u"/old"_s << page << "";
    QTest::newRow("gzip") << server + u"/gzip"_s << page << "";
    QTest::newRow("meta charset") << server + u"/latin"_s
                                  << QStringLiteral("<meta charset=\"iso-8859-1\">caf\u00e9") << "";
    QTest::newRow("empty document") << server + u"/empty"_s << ""
                                    << "";

    QTest::newRow("unresolvable host") << "http://nonexistent.invalid/" << previousNote
                                       << "Could not resolve host nonexistent.invalid";
    QTest::newRow("refused port") << QStringLiteral("http://127.0.0.1:%1/").arg(m_closedPort)
                                  << previousNote
                                  << QStringLiteral("Could not connect to 127.0.0.1 port %1: "
                                                    "connection refused")
                                         .arg(m_closedPort);
    QTest::newRow("404") << server + u"/missing"_s << previousNote << "HTTP 404 Not Found";
    QTest::newRow("truncated body") << server + u"/cut"_s << previousNote
                                    << "The transfer ended before the whole document arrived";
    QTest::newRow("redirect to file:")
        << server + u"/to-file"_s << previousNote
        << "The server redirected to a local file, which is not allowed";
    QTest::newRow("204 No Content") << server + u"/no-content"_s << previousNote
                                    << "The server sent no document (HTTP 204 No Content)";
    QTest::newRow("NUL in the host")
        << QStringLiteral("http://127.0.0.1%1.evil.example:%2/page")
               .arg(QChar(0))
               .arg(m_server.port())
        << previousNote
        << "The address is not a valid URL (the host name holds U+0000, which no host name may "
           "hold)";
    QTest::newRow("unknown scheme")
        << "gopher://127.0.0.1/" << previousNote << "Unsupported URL scheme \"gopher\"";
}

void tst_RetrieveFetch::fetch()
{
    QFETCH(QString, url);
    QFETCH(QString, note);
    QFETCH(QString, failure);

    FormFixture form(nullptr, [](std::shared_ptr<BackgroundWait> wait) {
        return std::make_unique<CurlInet>(TransferLimits{}, std::move(wait));
    });
    form.txtNote()->setPlainText(previousNote);
    form.txtURLbox()->setText(url);
    QTest::mouseClick(form.Command1(), Qt::LeftButton);

    QCOMPARE(noteText(*form.txtNote()), note);
    QList<FakeMessageBox::Shown> expected;
    if (!failure.isEmpty())
        expected.append({QStringLiteral("Error opening URL"), failure});
    QCOMPARE(form.messages->shown, expected);
}

QTEST_MAIN(tst_RetrieveFetch)
#include "tst_retrieve_fetch.moc"
