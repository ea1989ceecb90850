#include "awkward_passwords.h"
#include "compressed_bodies.h"
#include "failure_of.h"
#include "fetch_fakes.h"
#include "ftp_fixture.h"
#include "gate.h"
#include "http_fixture.h"
#include "platform/base/application.h"
#include "platform/base/failure.h"
#include "platform/curl/curl_inet.h"
#include "platform/transfer/curl_library.h"
#include "platform/transfer/desktop_proxy.h"
#include "platform/transfer/request_headers.h"
#include "window_leaks.h"

#include <QApplication>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;

using Routes = QList<QPair<QByteArray, HttpReply>>;
Q_DECLARE_METATYPE(Routes)
Q_DECLARE_METATYPE(HttpReply)
Q_DECLARE_METATYPE(FtpScript)

namespace {

TransferLimits testLimits(qint64 maxDocumentBytes = 0)
{
    TransferLimits limits;
    limits.connectTimeoutSeconds = 5;
    limits.stallSeconds = 2;
    if (maxDocumentBytes > 0)
        limits.maxDocumentBytes = maxDocumentBytes;
    return limits;
}

QByteArray chunked(const QList<QByteArray> &chunks)
{
    QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                     "Transfer-Encoding: chunked\r\n\r\n";
    for (const QByteArray &chunk : chunks)
        out += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    return out;
}

// A whole answer with the given header lines, in one chunk, and then the trailer lines.
QByteArray chunkedWithTrailer(const QByteArray &headers, const QByteArray &body,
                              const QByteArray &trailer)
{
    return "HTTP/1.1 200 OK\r\n" + headers + "Transfer-Encoding: chunked\r\n\r\n" +
           QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n" + trailer + "\r\n";
}

// A whole answer with the given head lines after its status line.
QByteArray answer(const QByteArray &head, const QByteArray &body)
{
    return head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The description of the failure that fetching url raises; empty when the fetch succeeded.
QString failureOf(CurlInet &inet, const QString &url)
{
    return ::failureOf([&] { inet.OpenURL(url); });
}

// The whole description, or its beginning when the expected one ends in "...".
bool describedAs(const QString &description, const QString &expected)
{
    if (expected.endsWith(QLatin1String("...")))
        return description.startsWith(expected.chopped(3));
    return description == expected;
}

Routes at(const QByteArray &path, const HttpReply &reply)
{
    return {{path, reply}};
}

const char password[] = "hunter2";

// "Привет" in UTF-8 and in KOI8-R: each reads as nonsense in the other's charset.
const QByteArray helloUtf8 = "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82";
const QByteArray helloKoi8 = "\xf0\xd2\xc9\xd7\xc5\xd4";

// Sets an environment variable for the life of a test, then puts back what was there.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char *name, const QByteArray &value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_previous(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }
    EnvironmentVariable(const EnvironmentVariable &) = delete;
    EnvironmentVariable &operator=(const EnvironmentVariable &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_previous;
};

} // namespace

class tst_CurlInet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void fetchesDocument_data();
    void fetchesDocument();
    void reportsFailure_data();
    void reportsFailure();
    void identifiesItself();
    void keepsCookiesWithinOneRetrieve_data();
    void keepsCookiesWithinOneRetrieve();
    void sendsTheAddressAsTyped_data();
    void sendsTheAddressAsTyped();
    void refusesHostBeforeSending_data();
    void refusesHostBeforeSending();
    void hidesProxyPassword_data();
    void hidesProxyPassword();
    void refusesProxyAnswerForFtp();
    void ftpRepliesAreNoHeaders_data();
    void ftpRepliesAreNoHeaders();
    void refusesSelfSignedCertificate();
    void fastTransferShowsNoProgress();
    void cancelStopsSlowTransfer_data();
    void cancelStopsSlowTransfer();
    void quittingApplicationCancels();
    void fetchesOverFtp_data();
    void fetchesOverFtp();
    void ftpDocumentShowsWithoutWaitingForTheServer_data();
    void ftpDocumentShowsWithoutWaitingForTheServer();
    void ftpCancelDoesNotWaitForTheServer();
    void cancelDuringAStuckNameLookup();

private:
    QString resolved(QString text, const HttpFixture &server) const;

    CurlLibrary m_curl;
    QTemporaryDir m_dir;
    QString m_fileUrl;
    quint16 m_closedPort = 0;
};

void tst_CurlInet::initTestCase()
{
    // Only loopback servers are used; a proxy from the environment would stand in the way, and
    // so would one from the desktop's settings (tst_desktop_proxy follows those).
    for (const char *name : curlProxyVariables)
        qunsetenv(name);
    qputenv("GIO_USE_PROXY_RESOLVER", "dummy");

    QVERIFY(m_dir.isValid());
    QFile file(m_dir.filePath(QStringLiteral("local page.html")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<p>from a file</p>");
    file.close();
    m_fileUrl = QUrl::fromLocalFile(file.fileName()).toString();
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    QCOMPARE(mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("pipe"))).constData(), 0600),
             0);

    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    m_closedPort = probe.serverPort();
}

void tst_CurlInet::cleanup()
{
    QVERIFY(!QApplication::activeModalWidget());
    QUIBBET_VERIFY_NO_WINDOW_LEFT();
}

// Addresses in the tables name the test's own servers by placeholder.
QString tst_CurlInet::resolved(QString text, const HttpFixture &server) const
{
    return text.replace(QLatin1String("{server}"), server.url(""))
        .replace(QLatin1String("{port}"), QString::number(server.port()))
        .replace(QLatin1String("{closed}"), QString::number(m_closedPort))
        .replace(QLatin1String("{file}"), m_fileUrl);
}

void tst_CurlInet::fetchesDocument_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<Routes>("routes");
    QTest::addColumn<QString>("text");

    const QByteArray page = "<html><body>Hello, world</body></html>";
    const QString text = QString::fromLatin1(page);

    QTest::newRow("plain") << "{server}/page" << at("/page", HttpReply::document(page)) << text;
    QTest::newRow("redirect 302") << "{server}/old"
                                  << Routes{{"/old", HttpReply::redirect("/new")},
                                            {"/new", HttpReply::document(page)}}
                                  << text;
    QTest::newRow("redirect 301, absolute")
        << "{server}/old"
        << Routes{{"/old", HttpReply::redirect("{server}/new", 301)},
                  {"/new", HttpReply::document(page)}}
        << text;
    QTest::newRow("gzip")
        << "{server}/page"
        << at("/page", HttpReply::document(gzipped(page)).header("Content-Encoding", "gzip"))
        << text;
    QTest::newRow("deflate")
        << "{server}/page"
        << at("/page", HttpReply::document(deflated(page)).header("Content-Encoding", "deflate"))
        << text;
    QTest::newRow("raw deflate")
        << "{server}/page"
        << at("/page", HttpReply::document(rawDeflated(page)).header("Content-Encoding", "deflate"))
        << text;
    QTest::newRow("raw deflate, a byte at a time")
        << "{server}/page"
        << at("/page", HttpReply::document(rawDeflated(page))
                           .header("Content-Encoding", "deflate")
                           .drip(1, 5ms))
        << text;
    QTest::newRow("gzip, then brotli")
        << "{server}/page"
        << at("/page", HttpReply::document(brotliStored(gzipped(page)))
                           .header("Content-Encoding", "gzip, br"))
        << text;
    QTest::newRow("brotli")
        << "{server}/page"
        << at("/page", HttpReply::document(brotliStored(page)).header("Content-Encoding", "br"))
        << text;
    QTest::newRow("zstd")
        << "{server}/page"
        << at("/page", HttpReply::document(zstdRaw(page)).header("Content-Encoding", "zstd"))
        << text;
    QTest::newRow("chunked") << "{server}/page"
                             << at("/page", HttpReply::raw(chunked({"<p>one", " two</p>", ""})))
                             << "<p>one two</p>";
    QTest::newRow("ended by closing")
        << "{server}/page" << at("/page", HttpReply::raw("HTTP/1.1 200 OK\r\n\r\nuntil close"))
        << "until close";
    QTest::newRow("empty document")
        << "{server}/page" << at("/page", HttpReply::document("")) << "";
    QTest::newRow("windows-1251 charset")
        << "{server}/page"
        << at("/page",
              HttpReply::document("\xcf\xf0\xe8\xe2\xe5\xf2", "text/html; charset=windows-1251"))
        << QString::fromUtf8("Привет");
    QTest::newRow("header line of 90 KB")
        << "{server}/page"
        << at("/page", HttpReply::document(page).header("X-Padding", QByteArray(90 * 1024, 'p')))
        << text;
    QTest::newRow("binary body, a PNG")
        << "{server}/png"
        << at("/png",
              HttpReply::document(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "image/png"))
        << QStringLiteral("\u2030PNG\r\n\x1a\n") + QString(3, QChar(0)) + QStringLiteral("\rIHDR");
    QTest::newRow("NUL bytes") << "{server}/nul"
                               << at("/nul",
                                     HttpReply::document(QByteArray("a\0\0b\0", 5), "text/plain"))
                               << QString::fromUtf8("a\0\0b\0", 5);
    QTest::newRow("Content-Type twice, the second without a charset")
        << "{server}/page"
        << at("/page", HttpReply::document(helloKoi8, "text/plain; charset=koi8-r")
                           .header("Content-Type", "text/plain"))
        << QString::fromUtf8(helloUtf8);
    QTest::newRow("charset that does not exist")
        << "{server}/page"
        << at("/page", HttpReply::document("caf\xc3\xa9", "text/html; charset=x-no-such-charset"))
        << QStringLiteral("caf\u00e9");
    QTest::newRow("4 MiB document")
        << "{server}/big" << at("/big", HttpReply::document(QByteArray(4 << 20, 'b'), "text/plain"))
        << QString(4 << 20, u'b');
    QTest::newRow("chunked, its trailer naming another charset")
        << "{server}/page"
        << at("/page", HttpReply::raw(chunkedWithTrailer(
                           "Content-Type: text/plain; charset=utf-8\r\nTrailer: Content-Type\r\n",
                           helloUtf8, "Content-Type: text/plain; charset=koi8-r\r\n")))
        << QString::fromUtf8(helloUtf8);
    QTest::newRow("early hints naming another charset")
        << "{server}/page"
        << at("/page", HttpReply::raw("HTTP/1.1 103 Early Hints\r\n"
                                      "Content-Type: text/plain; charset=koi8-r\r\n\r\n" +
                                      answer("HTTP/1.1 200 OK\r\n", helloUtf8)))
        << QString::fromUtf8(helloUtf8);
    QTest::newRow("redirect naming another charset")
        << "{server}/old"
        << Routes{{"/old", HttpReply::redirect("/new").header("Content-Type",
                                                              "text/plain; charset=koi8-r")},
                  {"/new", HttpReply::document(helloUtf8, "text/plain")}}
        << QString::fromUtf8(helloUtf8);
    QTest::newRow("folded line of another header naming another charset")
        << "{server}/page"
        << at("/page", HttpReply::raw(answer("HTTP/1.1 200 OK\r\n"
                                             "Content-Type: text/plain; charset=utf-8\r\n"
                                             "X-Note: first\r\n"
                                             " Content-Type: text/plain; charset=koi8-r\r\n",
                                             helloUtf8)))
        << QString::fromUtf8(helloUtf8);
    QTest::newRow("folded Content-Type")
        << "{server}/page"
        << at("/page", HttpReply::raw(answer("HTTP/1.1 200 OK\r\nContent-Type: text/plain;\r\n"
                                             "\tcharset=koi8-r\r\n",
                                             helloKoi8)))
        << QString::fromUtf8(helloUtf8);
    QTest::newRow("gzip of two members")
        << "{server}/page"
        << at("/page", HttpReply::document(gzipped("<p>one") + gzipped(" two</p>"))
                           .header("Content-Encoding", "gzip"))
        << "<p>one two</p>";
    QTest::newRow("gzip of three members, a byte at a time")
        << "{server}/page"
        << at("/page", HttpReply::document(gzipped("<p>one") + gzipped("") + gzipped(" two</p>"))
                           .header("Content-Encoding", "gzip")
                           .drip(1, 2ms))
        << "<p>one two</p>";
    QTest::newRow("gzip, then zero bytes")
        << "{server}/page"
        << at("/page", HttpReply::document(gzipped(page) + QByteArray(1000, '\0'))
                           .header("Content-Encoding", "gzip"))
        << text;
    QTest::newRow("gzip, then zero bytes, a byte at a time")
        << "{server}/page"
        << at("/page", HttpReply::document(gzipped("<p>one") + QByteArray(3, '\0'))
                           .header("Content-Encoding", "gzip")
                           .drip(1, 2ms))
        << "<p>one";
    QTest::newRow("file:") << "{file}" << Routes{} << "<p>from a file</p>";
    QTest::newRow("password in URL")
        << QStringLiteral("http://user:%1@127.0.0.1:{port}/page").arg(QLatin1String(password))
        << at("/page", HttpReply::document(page)) << text;
}

void tst_CurlInet::fetchesDocument()
{
    QFETCH(QString, url);
    QFETCH(Routes, routes);
    QFETCH(QString, text);

    HttpFixture server;
    for (const auto &[path, reply] : routes) {
        HttpReply served = reply;
        for (auto &[name, value] : served.headers)
            value.replace("{server}", server.url("").toUtf8());
        server.route(path, served);
    }
    CurlInet inet(testLimits());
    QCOMPARE(inet.OpenURL(resolved(url, server)), text);
}

void tst_CurlInet::reportsFailure_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<Routes>("routes");
    QTest::addColumn<qint64>("maxDocumentBytes");
    // The whole description, or its beginning when it ends in "...".
    QTest::addColumn<QString>("description");

    const QString withPassword = QStringLiteral("http://user:%1@").arg(QLatin1String(password));
    const QByteArray page(4096, 'x');

    QTest::newRow("unresolvable host") << "http://nonexistent.invalid/" << Routes{} << 0LL
                                       << "Could not resolve host nonexistent.invalid";
    QTest::newRow("refused port") << "http://127.0.0.1:{closed}/" << Routes{} << 0LL
                                  << "Could not connect to 127.0.0.1 port {closed}: "
                                     "connection refused";
    QTest::newRow("404") << "{server}/missing"
                         << at("/missing", HttpReply::status(404, "Not Found")) << 0LL
                         << "HTTP 404 Not Found";
    QTest::newRow("404 without reason phrase")
        << "{server}/missing"
        << at("/missing", HttpReply::raw("HTTP/1.1 404 \r\nContent-Length: 0\r\n\r\n")) << 0LL
        << "HTTP 404 Not Found";
    QTest::newRow("500") << "{server}/broken"
                         << at("/broken", HttpReply::status(500, "Internal Server Error", page))
                         << 0LL << "HTTP 500 Internal Server Error";
    QTest::newRow("redirect to 410")
        << "{server}/old"
        << Routes{{"/old", HttpReply::redirect("/gone")}, {"/gone", HttpReply::status(410, "Gone")}}
        << 0LL << "HTTP 410 Gone";
    QTest::newRow("body shorter than Content-Length")
        << "{server}/short"
        << at("/short", HttpReply::raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a part"))
        << 0LL << "The transfer ended before the whole document arrived";
    QTest::newRow("chunked stream cut off")
        << "{server}/cut" << at("/cut", HttpReply::raw(chunked({"<p>one", " two"}))) << 0LL
        << "The transfer ended before the whole document arrived";
    QTest::newRow("malformed chunk")
        << "{server}/bad"
        << at("/bad", HttpReply::raw(chunked({"<p>one"}) + "zz\r\nnot hex\r\n0\r\n\r\n")) << 0LL
        << "The transfer ended before the whole document arrived...";
    QTest::newRow("empty reply") << "{server}/nothing" << at("/nothing", HttpReply::raw("")) << 0LL
                                 << "The server closed the connection without answering";
    QTest::newRow("reply that is not HTTP")
        << "{server}/odd" << at("/odd", HttpReply::raw("hello\r\n\r\n")) << 0LL
        << "The server's reply was not understood...";
    QTest::newRow("redirect to file:")
        << "{server}/trap" << at("/trap", HttpReply::redirect("file:///etc/passwd")) << 0LL
        << "The server redirected to a local file, which is not allowed";
    QTest::newRow("redirect to gopher:")
        << "{server}/old" << at("/old", HttpReply::redirect("gopher://127.0.0.1/")) << 0LL
        << "The server redirected to an unsupported URL scheme \"gopher\"";
    QTest::newRow("redirect loop") << "{server}/loop" << at("/loop", HttpReply::redirect("/loop"))
                                   << 0LL << "Too many redirects (more than 10)";
    QTest::newRow("unknown scheme")
        << "gopher://127.0.0.1/" << Routes{} << 0LL << "Unsupported URL scheme \"gopher\"";
    QTest::newRow("not a URL") << "http://exa mple.com:99999/" << Routes{} << 0LL
                               << "The address is not a valid URL...";
    QTest::newRow("missing file")
        << QUrl::fromLocalFile(m_dir.filePath(u"absent.html"_s)).toString() << Routes{} << 0LL
        << u"Could not read the file "_s + m_dir.filePath(u"absent.html"_s);
    QTest::newRow("password, unresolvable host")
        << withPassword + u"nonexistent.invalid/"_s << Routes{} << 0LL
        << "Could not resolve host nonexistent.invalid";
    QTest::newRow("password, refused port")
        << withPassword + u"127.0.0.1:{closed}/"_s << Routes{} << 0LL
        << "Could not connect to 127.0.0.1 port {closed}: connection refused";
    QTest::newRow("password, 404")
        << withPassword + u"127.0.0.1:{port}/missing"_s << Routes{} << 0LL << "HTTP 404 Not Found";
    QTest::newRow("password, unknown scheme")
        << QStringLiteral("gopher://user:%1@127.0.0.1/").arg(QLatin1String(password)) << Routes{}
        << 0LL << "Unsupported URL scheme \"gopher\"";
    QTest::newRow("larger than the ceiling, size announced")
        << "{server}/page" << at("/page", HttpReply::document(page)) << 1024LL
        << "The document is larger than 1 KiB";
    QTest::newRow("larger than the ceiling, size unannounced")
        << "{server}/page" << at("/page", HttpReply::raw("HTTP/1.1 200 OK\r\n\r\n" + page))
        << 1024LL << "The document is larger than 1 KiB";
    QTest::newRow("gzip bomb") << "{server}/bomb"
                               << at("/bomb", HttpReply::document(gzipped(QByteArray(8 << 20, 0)))
                                                  .header("Content-Encoding", "gzip"))
                               << qint64(1 << 20) << "The document is larger than 1 MiB";
    QTest::newRow("gzip bomb of 8 GiB, default ceiling")
        << "{server}/bomb"
        << at("/bomb", HttpReply::document(gzipBomb(8 << 10)).header("Content-Encoding", "gzip"))
        << 0LL << "The document is larger than 256 MiB";
    QTest::newRow("corrupt gzip") << "{server}/page"
                                  << at("/page", HttpReply::document(gzipped(page).left(10) +
                                                                     "certainly not deflate data")
                                                     .header("Content-Encoding", "gzip"))
                                  << 0LL << "The server sent damaged compressed data";
    QTest::newRow("gzip, then bytes that are no gzip member")
        << "{server}/page"
        << at("/page", HttpReply::document(gzipped(page) + "trailing garbage")
                           .header("Content-Encoding", "gzip"))
        << 0LL << "The server sent damaged compressed data";
    QTest::newRow("gzip, then one stray byte")
        << "{server}/page"
        << at("/page", HttpReply::document(gzipped(page) + "x").header("Content-Encoding", "gzip"))
        << 0LL << "The server sent damaged compressed data";
    QTest::newRow("gzip, then zero bytes and a stray byte")
        << "{server}/page"
        << at("/page", HttpReply::document(gzipped(page) + QByteArray(8, '\0') + "x")
                           .header("Content-Encoding", "gzip"))
        << 0LL << "The server sent damaged compressed data";
    QTest::newRow("gzip, then zero bytes and another member")
        << "{server}/page"
        << at("/page", HttpReply::document(gzipped(page) + QByteArray(1, '\0') + gzipped(page))
                           .header("Content-Encoding", "gzip"))
        << 0LL << "The server sent damaged compressed data";
    QTest::newRow("gzip, its second member cut short")
        << "{server}/page"
        << at("/page", HttpReply::document(gzipped(page) + gzipped(page).chopped(8))
                           .header("Content-Encoding", "gzip"))
        << 0LL << "The transfer ended before the whole document arrived";
    QTest::newRow("204") << "{server}/none"
                         << at("/none", HttpReply::raw("HTTP/1.1 204 No Content\r\n\r\n")) << 0LL
                         << "The server sent no document (HTTP 204 No Content)";
    QTest::newRow("204 without reason phrase")
        << "{server}/none" << at("/none", HttpReply::raw("HTTP/1.1 204 \r\n\r\n")) << 0LL
        << "The server sent no document (HTTP 204 No Content)";
    QTest::newRow("205") << "{server}/none" << at("/none", HttpReply::status(205, "Reset Content"))
                         << 0LL << "The server sent no document (HTTP 205 Reset Content)";
    QTest::newRow("304 never asked for")
        << "{server}/none" << at("/none", HttpReply::raw("HTTP/1.1 304 Not Modified\r\n\r\n"))
        << 0LL << "The server sent no document (HTTP 304 Not Modified)";
    QTest::newRow("redirect to 204") << "{server}/old"
                                     << Routes{{"/old", HttpReply::redirect("/none")},
                                               {"/none", HttpReply::status(204, "No Content")}}
                                     << 0LL << "The server sent no document (HTTP 204 No Content)";
    QTest::newRow("IDN host, to the resolver")
        << u"http://b\u00fccher.invalid/"_s << Routes{} << 0LL
        << u"Could not resolve host b\u00fccher.invalid"_s;
    QTest::newRow("host with an underscore, to the resolver")
        << "http://under_score.invalid/" << Routes{} << 0LL
        << "Could not resolve host under_score.invalid";
    QTest::newRow("a folder") << QUrl::fromLocalFile(m_dir.filePath(u"folder"_s)).toString()
                              << Routes{} << 0LL
                              << m_dir.filePath(u"folder"_s) + u" is a folder, not a document"_s;
    QTest::newRow("a named pipe") << QUrl::fromLocalFile(m_dir.filePath(u"pipe"_s)).toString()
                                  << Routes{} << 0LL
                                  << m_dir.filePath(u"pipe"_s) + u" is not a regular file"_s;
    QTest::newRow("gzip cut short, length complete")
        << "{server}/page"
        << at("/page",
              HttpReply::document(gzipped(page).chopped(8)).header("Content-Encoding", "gzip"))
        << 0LL << "The transfer ended before the whole document arrived";
    QTest::newRow("brotli cut short, length complete")
        << "{server}/page"
        << at("/page",
              HttpReply::document(brotliStored(page).chopped(1)).header("Content-Encoding", "br"))
        << 0LL << "The transfer ended before the whole document arrived";
    QTest::newRow("zstd cut short, length complete")
        << "{server}/page"
        << at("/page", HttpReply::document(zstdRaw("<p>short</p>").chopped(5))
                           .header("Content-Encoding", "zstd"))
        << 0LL << "The transfer ended before the whole document arrived";
    QTest::newRow("unknown content coding")
        << "{server}/page"
        << at("/page", HttpReply::document(page).header("Content-Encoding", "compress")) << 0LL
        << "The server sent the document in an unknown encoding \"compress\"";
    QTest::newRow("header line over 100 KB")
        << "{server}/page"
        << at("/page", HttpReply::document(page).header("X-Padding", QByteArray(100 * 1024, 'p')))
        << 0LL << "The server's reply is too large to hold in memory";
    QTest::newRow("server never answers")
        << "{server}/silent" << at("/silent", HttpReply::silence()) << 0LL
        << "The server stopped sending data (less than 16 bytes a second for 2 seconds)";
    QTest::newRow("a byte a second")
        << "{server}/drip" << at("/drip", HttpReply::document(page).drip(1, 1s)) << 0LL
        << "The server stopped sending data...";
}

void tst_CurlInet::reportsFailure()
{
    QFETCH(QString, url);
    QFETCH(Routes, routes);
    QFETCH(qint64, maxDocumentBytes);
    QFETCH(QString, description);

    HttpFixture server;
    for (const auto &[path, reply] : routes)
        server.route(path, reply);
    CurlInet inet(testLimits(maxDocumentBytes));
    const QString failure = failureOf(inet, resolved(url, server));
    QVERIFY2(!failure.isEmpty(), "The transfer succeeded");
    QVERIFY2(describedAs(failure, resolved(description, server)), qPrintable(failure));
    QVERIFY(!failure.contains(QLatin1String(password)));
    QVERIFY(!failure.contains(u'\n'));
}

void tst_CurlInet::identifiesItself()
{
    HttpFixture server;
    server.route("/page", HttpReply::document("hello"));
    CurlInet inet(testLimits());
    inet.OpenURL(server.url("/page"));

    const QList<QByteArray> requests = server.requests();
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests.first().startsWith("GET /page HTTP/1.1\r\n"));
    QVERIFY(!applicationVersion().isEmpty());
    QVERIFY(requests.first().contains("\r\nUser-Agent: Quibbet/" + applicationVersion().toLatin1() +
                                      "\r\n"));
    QVERIFY(requests.first().contains("\r\nAccept-Encoding: "));
    QVERIFY(requests.first().contains("gzip"));
    // As a browser opening a page, in the desktop's languages (tst_request_headers reads them).
    QVERIFY(requests.first().contains(
        "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"));
    QCOMPARE(requests.first().count("\r\nAccept: "), 1);
    const QList<QByteArray> headers = navigationHeaders(QLocale::system());
    for (const QByteArray &line : headers)
        QVERIFY2(requests.first().contains("\r\n" + line + "\r\n"), line.constData());
    QCOMPARE(requests.first().contains("\r\nAccept-Language: "), headers.size() == 2);
}

void tst_CurlInet::keepsCookiesWithinOneRetrieve_data()
{
    QTest::addColumn<QByteArray>("setCookie");
    // The Cookie header of the next hop; empty when it must send none.
    QTest::addColumn<QByteArray>("cookie");

    QTest::newRow("set on a redirect")
        << QByteArray("consent=yes; Path=/") << QByteArray("consent=yes");
    QTest::newRow("HttpOnly") << QByteArray("session=42; HttpOnly") << QByteArray("session=42");
    QTest::newRow("for another path") << QByteArray("consent=yes; Path=/elsewhere") << QByteArray();
    QTest::newRow("expired at once") << QByteArray("consent=yes; Max-Age=0") << QByteArray();
}

// Consent and login pages set a cookie on a redirect and send people round again without it.
void tst_CurlInet::keepsCookiesWithinOneRetrieve()
{
    QFETCH(QByteArray, setCookie);
    QFETCH(QByteArray, cookie);

    HttpFixture server;
    server.route("/start", HttpReply::redirect("/page").header("Set-Cookie", setCookie));
    server.route("/page", HttpReply::document("the page"));
    CurlInet inet(testLimits());
    QCOMPARE(inet.OpenURL(server.url("/start")), u"the page"_s);
    QCOMPARE(inet.OpenURL(server.url("/page")), u"the page"_s);

    const QList<QByteArray> requests = server.requests();
    QCOMPARE(requests.size(), 3);
    QVERIFY2(!requests.at(0).contains("\r\nCookie: "), requests.at(0).constData());
    if (cookie.isEmpty())
        QVERIFY2(!requests.at(1).contains("\r\nCookie: "), requests.at(1).constData());
    else
        QVERIFY2(requests.at(1).contains("\r\nCookie: " + cookie + "\r\n"),
                 requests.at(1).constData());
    // The next Retrieve starts with none.
    QVERIFY2(!requests.at(2).contains("\r\nCookie: "), requests.at(2).constData());
}

void tst_CurlInet::sendsTheAddressAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("requested");

    QTest::newRow("escapes kept, a stray % too")
        << "/a%41?q=50%25off&r=100%" << QByteArray("/a%41?q=50%25off&r=100%");
    QTest::newRow("reserved characters kept") << "/x|{y}~" << QByteArray("/x|{y}~");
    QTest::newRow("spaces and letters encoded")
        << QStringLiteral("/a b/\u00e9") << QByteArray("/a%20b/%C3%A9");
}

void tst_CurlInet::sendsTheAddressAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, requested);

    HttpFixture server;
    CurlInet inet(testLimits());
    QVERIFY_THROWS_EXCEPTION(Failure, inet.OpenURL(server.url("") + typed));
    QCOMPARE(server.requests().size(), 1);
    QVERIFY2(server.requests().first().startsWith("GET " + requested + " HTTP/1.1\r\n"),
             server.requests().first().constData());
}

void tst_CurlInet::refusesHostBeforeSending_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("description");

    // Every other refused host is in tst_address_policy's table.
    QTest::newRow("NUL after the port")
        << u"http://127.0.0.1:{port}"_s + QChar(0) + u".evil.example/lf"_s
        << u"The address is not a valid URL (it holds the control character U+0000)"_s;
    QTest::newRow("NUL in the host")
        << u"http://127.0.0.1"_s + QChar(0) + u".evil.example:{port}/lf"_s
        << u"The address is not a valid URL (the host name holds U+0000, which no host name may "
           "hold)"_s;
}

// Such a host never reaches the resolver or the server: libcurl reads an address only up to a
// NUL, and would send the rest of a host as it is.
void tst_CurlInet::refusesHostBeforeSending()
{
    QFETCH(QString, url);
    QFETCH(QString, description);

    HttpFixture server;
    server.route("/lf", HttpReply::document("fetched"));
    CurlInet inet(testLimits());
    QCOMPARE(failureOf(inet, resolved(url, server)), description);
    QVERIFY(server.requests().isEmpty());
}

void tst_CurlInet::hidesProxyPassword_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("url");
    // The whole description, or its beginning when it ends in "...".
    QTest::addColumn<QString>("description");

    const QString invalid = u"The proxy address \"%1\" is not valid"_s;
    const QString rejected = invalid.arg(u"http://proxy.example:3128:8080/"_s);
    QTest::newRow("address that libcurl rejects")
        << QByteArray("http_proxy") << u"http://alice:secret@proxy.example:3128:8080/"_s
        << u"{server}/page"_s << rejected;
    QTest::newRow("address that libcurl rejects, no scheme")
        << QByteArray("http_proxy") << u"alice:secret@proxy.example:3128:8080"_s
        << u"{server}/page"_s << invalid.arg(u"proxy.example:3128:8080"_s);
    QTest::newRow("password holding '@', '/' and a space")
        << QByteArray("http_proxy") << u"http://alice:se@c/r et@proxy.example:3128:8080/"_s
        << u"{server}/page"_s << rejected;
    QTest::newRow("all_proxy") << QByteArray("all_proxy")
                               << u"http://alice:secret@proxy.example:3128:8080/"_s
                               << u"{server}/page"_s << rejected;
    QTest::newRow("https_proxy") << QByteArray("https_proxy")
                                 << u"http://alice:secret@proxy.example:3128:8080/"_s
                                 << u"https://127.0.0.1:{closed}/"_s << rejected;
    QTest::newRow("refused proxy")
        << QByteArray("http_proxy") << u"http://alice:secret@127.0.0.1:{closed}/"_s
        << u"{server}/page"_s
        << u"Could not connect to 127.0.0.1 port {closed}: connection refused"_s;
    QTest::newRow("unresolvable proxy")
        << QByteArray("http_proxy") << u"http://alice:secret@proxy.invalid:3128/"_s
        << u"{server}/page"_s << u"Could not resolve proxy: proxy.invalid"_s;
    // A port that no port may be makes libcurl quote the whole address.
    for (const AwkwardPassword &sample : awkwardPasswords)
        QTest::addRow("bad port, password holding %s", sample.name)
            << QByteArray("http_proxy")
            << u"http://alice:"_s + QString::fromUtf8(sample.password) + u"@127.0.0.1:99999"_s
            << u"{server}/page"_s << invalid.arg(u"http://127.0.0.1:99999"_s);
    QTest::newRow("scheme that no proxy speaks, password holding an apostrophe")
        << QByteArray("http_proxy") << u"ftp://alice:s3cret'x@127.0.0.1:{closed}/"_s
        << u"{server}/page"_s
        << u"The proxy address \"ftp://127.0.0.1:{closed}/\" names an unsupported scheme"_s;
}

// libcurl's own messages quote the proxy's address as it was given.
void tst_CurlInet::hidesProxyPassword()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, proxy);
    QFETCH(QString, url);
    QFETCH(QString, description);

    HttpFixture server;
    server.route("/page", HttpReply::document("fetched"));
    const EnvironmentVariable set(variable.constData(), resolved(proxy, server).toUtf8());
    CurlInet inet(testLimits());
    const QString failure = failureOf(inet, resolved(url, server));
    QVERIFY2(!failure.isEmpty(), "The transfer succeeded");
    QVERIFY2(describedAs(failure, resolved(description, server)), qPrintable(failure));
    for (const char *secret : {"alice", "cret", "se@c", "r et"})
        QVERIFY2(!failure.contains(QLatin1String(secret)), qPrintable(failure));
}

void tst_CurlInet::refusesProxyAnswerForFtp()
{
    HttpFixture proxy;
    qputenv("ftp_proxy", proxy.url("").toUtf8());
    CurlInet inet(testLimits());
    const QString description = failureOf(inet, QStringLiteral("ftp://127.0.0.1/file.txt"));
    qunsetenv("ftp_proxy");
    QCOMPARE(description, QStringLiteral("HTTP 404 Not Found"));
}

void tst_CurlInet::ftpRepliesAreNoHeaders_data()
{
    QTest::addColumn<QByteArray>("replyLines");

    const QByteArray utf16 = "Content-Type: text/html; charset=utf-16le\r\n";
    QTest::newRow("header lines") << utf16;
    QTest::newRow("a whole HTTP head") << "HTTP/1.1 200 OK\r\n" + utf16 + "\r\n";
    QTest::newRow("an HTTP error") << QByteArray("HTTP/1.1 404 Not Found\r\n\r\n");
}

// libcurl hands every line of an FTP server's replies to the header callback.
void tst_CurlInet::ftpRepliesAreNoHeaders()
{
    QFETCH(QByteArray, replyLines);

    FtpScript script;
    script.document = "<p>plain</p>";
    script.replyLines = replyLines;
    FtpFixture server(script);
    CurlInet inet(testLimits());
    try {
        QCOMPARE(inet.OpenURL(server.url("/page.html")), u"<p>plain</p>"_s);
    } catch (const Failure &failure) {
        QFAIL(qPrintable(failure.description()));
    }
}

void tst_CurlInet::refusesSelfSignedCertificate()
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        QSKIP("The openssl command serves the TLS side of this test");
    const QString key = m_dir.filePath(QStringLiteral("key.pem"));
    const QString certificate = m_dir.filePath(QStringLiteral("certificate.pem"));
    QProcess make;
    make.start(openssl,
               {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-keyout"_s, key, u"-out"_s,
                certificate, u"-subj"_s, u"/CN=127.0.0.1"_s, u"-days"_s, u"2"_s});
    QVERIFY(make.waitForFinished());
    QCOMPARE(make.exitCode(), 0);

    QProcess server;
    server.start(openssl, {u"s_server"_s, u"-accept"_s, u"127.0.0.1:0"_s, u"-naccept"_s, u"1"_s,
                           u"-cert"_s, certificate, u"-key"_s, key, u"-www"_s});
    // s_server names its port on a line "ACCEPT 127.0.0.1:<port>".
    static const QRegularExpression accepting(QStringLiteral("ACCEPT 127\\.0\\.0\\.1:(\\d+)"));
    QString output;
    QRegularExpressionMatch match;
    while (!(match = accepting.match(output)).hasMatch() && server.waitForReadyRead())
        output += QString::fromUtf8(server.readAllStandardOutput());
    QVERIFY2(match.hasMatch(), qPrintable(output));

    CurlInet inet(testLimits());
    const QString description =
        failureOf(inet, QStringLiteral("https://127.0.0.1:%1/").arg(match.captured(1)));
    server.kill();
    server.waitForFinished();
    QCOMPARE(description,
             u"The server's certificate could not be verified: self-signed certificate"_s);
}

// The dialog shows only once the delay has passed: however slow this machine, a transfer that
// ends before it shows none.
void tst_CurlInet::fastTransferShowsNoProgress()
{
    HttpFixture server;
    server.route("/page", HttpReply::document("quick"));
    const AsProgressShows watch([](QProgressDialog &) {});

    CurlInet inet(testLimits(), progressAfter(3600 * 1000));
    QCOMPARE(inet.OpenURL(server.url("/page")), QStringLiteral("quick"));
    QVERIFY(!watch.acted());
}

void tst_CurlInet::cancelStopsSlowTransfer_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QString>("label");

    // 64 KiB at 10 KiB a second: slow, yet well above the stall limit.
    QTest::newRow("while the document drips in")
        << HttpReply::document(QByteArray(64 * 1024, 's')).drip(1024, 100ms)
        << "^Received .+ of 64 KiB$";
    QTest::newRow("while the server has not answered")
        << HttpReply::silence() << "^Waiting for the server...$";
}

void tst_CurlInet::cancelStopsSlowTransfer()
{
    QFETCH(HttpReply, reply);
    QFETCH(QString, label);

    HttpFixture server;
    server.route("/slow", reply);
    CurlInet inet(testLimits(), progressAfter(100));

    QString shown;
    QTimer user;
    whenProgressShows(
        user,
        [&shown](QProgressDialog &dialog) {
            shown = dialog.labelText();
            dialog.findChild<QPushButton *>()->click();
        },
        [&label](const QProgressDialog &dialog) {
            return QRegularExpression(label).match(dialog.labelText()).hasMatch();
        });

    QVERIFY_THROWS_EXCEPTION(Cancelled, inet.OpenURL(server.url("/slow")));
    QVERIFY2(QRegularExpression(label).match(shown).hasMatch(), qPrintable(shown));
}

void tst_CurlInet::quittingApplicationCancels()
{
    HttpFixture server;
    server.route("/slow", HttpReply::document(QByteArray(64 * 1024, 's')).drip(1024, 100ms));
    server.route("/after", HttpReply::document("after").drip(1, 20ms));
    CurlInet inet(testLimits(), progressAfter(100));

    QTimer watch;
    whenProgressShows(watch, [](QProgressDialog &) { QCoreApplication::exit(0); });
    QVERIFY_THROWS_EXCEPTION(Cancelled, inet.OpenURL(server.url("/slow")));

    // After exit() every event loop returns at once until the application's own loop has run.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    QCOMPARE(inet.OpenURL(server.url("/after")), QStringLiteral("after"));
}

void tst_CurlInet::fetchesOverFtp_data()
{
    QTest::addColumn<FtpScript>("script");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("failure");

    const QByteArray page = "<p>over FTP</p>";
    const QString text = QString::fromLatin1(page);
    const auto script = [&page](bool announceSize, qsizetype bytesSent, bool confirmEnd) {
        FtpScript made;
        made.document = page;
        made.announceSize = announceSize;
        made.bytesSent = bytesSent;
        made.confirmEnd = confirmEnd;
        return made;
    };
    const QString endedEarly = u"ended before the whole document arrived"_s;

    QTest::newRow("whole, confirmed") << script(true, -1, true) << text << "";
    QTest::newRow("whole, SIZE not implemented") << script(false, -1, true) << text << "";
    // The data connection closed after every announced byte: the document is whole.
    QTest::newRow("whole, no final 226") << script(true, -1, false) << text << "";
    // Nothing shows that it is whole.
    const QString noAnswer = u"The server did not answer within 1 second"_s;
    QTest::newRow("size unknown, no final 226") << script(false, -1, false) << "" << noAnswer;
    FtpScript empty = script(true, -1, false);
    empty.document.clear();
    QTest::newRow("empty, no final 226") << empty << "" << noAnswer;
    QTest::newRow("cut short, no final 226") << script(true, 5, false) << "" << endedEarly;
    QTest::newRow("cut short, 226 sent") << script(true, 5, true) << "" << endedEarly;

    // Each reply gets as long as the stall rule allows, 1 second here: a held one fails...
    for (const char *answer : {"220", "PASS", "SIZE", "RETR"}) {
        FtpScript held = script(true, -1, true);
        held.replyDelays[answer] = untilReleased;
        QTest::addRow("answer to %s held", answer) << held << "" << noAnswer;
    }
    // ...while two that each come within it succeed, though they take longer together.
    FtpScript slow = script(true, -1, true);
    slow.replyDelays = {{"220", 600ms}, {"RETR", 600ms}};
    QTest::newRow("greeting and RETR each 0.6 s late") << slow << text << "";
}

void tst_CurlInet::fetchesOverFtp()
{
    QFETCH(FtpScript, script);
    QFETCH(QString, text);
    QFETCH(QString, failure);

    FtpFixture server(script);
    TransferLimits limits = testLimits();
    limits.stallSeconds = 1;
    CurlInet inet(limits);
    QString shown;
    QString raised;
    try {
        shown = inet.OpenURL(server.url("/page.html"));
    } catch (const Failure &failed) {
        raised = failed.description();
    }
    if (!text.isEmpty()) {
        QCOMPARE(raised, QString());
        QCOMPARE(shown, text);
    } else {
        QVERIFY2(!raised.isEmpty(), "a document that may be cut short was shown as whole");
        QVERIFY2(raised.contains(failure), qPrintable(raised));
    }
}

void tst_CurlInet::ftpDocumentShowsWithoutWaitingForTheServer_data()
{
    QTest::addColumn<FtpScript>("script");

    FtpScript script;
    script.document = "<p>over FTP</p>";
    // Without an announced size the transfer ends with the "226", and the connection's
    // clean-up sends QUIT.
    FtpScript quit = script;
    quit.announceSize = false;
    quit.answerQuit = false;
    QTest::newRow("QUIT not answered") << quit;
    FtpScript end = script;
    end.replyDelays["226"] = untilReleased;
    QTest::newRow("no 226 after the announced size") << end;
}

// The window has the document once all of it is in, while the server takes its time over the
// replies after it: the final "226", and the answer to QUIT in the connection's clean-up.
void tst_CurlInet::ftpDocumentShowsWithoutWaitingForTheServer()
{
    QFETCH(FtpScript, script);

    FtpFixture server(script);
    TransferLimits limits = testLimits();
    limits.stallSeconds = 3600;
    CurlInet inet(limits);

    const Deadline deadline([&server] { server.release(); });
    QCOMPARE(inet.OpenURL(server.url("/page.html")), u"<p>over FTP</p>"_s);
    QVERIFY2(!deadline.expired(), "the window waited for the server");
    server.release();
}

void tst_CurlInet::ftpCancelDoesNotWaitForTheServer()
{
    FtpScript script;
    script.document = "<p>over FTP</p>";
    script.silentAfterRetr = true;
    script.answerQuit = false;
    FtpFixture server(script);
    TransferLimits limits = testLimits();
    limits.stallSeconds = 3600;
    CurlInet inet(limits, progressAfter(100));

    QTimer user;
    whenProgressShows(
        user, [](QProgressDialog &dialog) { dialog.findChild<QPushButton *>()->click(); },
        [&server](const QProgressDialog &) {
            return server.commands().contains(u"RETR page.html"_s);
        });
    const Deadline deadline([&server] { server.release(); });
    QVERIFY_THROWS_EXCEPTION(Cancelled, inet.OpenURL(server.url("/page.html")));
    QVERIFY2(!deadline.expired(), "the window waited for the server after Cancel");
    server.release();
}

// A real name lookup that hangs: this test again, in a mount namespace of its own whose
// resolv.conf names a DNS server on 127.0.0.1 that takes every question and never answers.
void tst_CurlInet::cancelDuringAStuckNameLookup()
{
    if (!qEnvironmentVariableIsSet("QUIBBET_SILENT_DNS")) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString resolvConf = dir.filePath(u"resolv.conf"_s);
        QFile file(resolvConf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One question, answered within 30 seconds or never.
        file.write("nameserver 127.0.0.1\noptions timeout:30 attempts:1\n");
        file.close();

        QProcess inside;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QUIBBET_SILENT_DNS"_s, u"1"_s);
        inside.setProcessEnvironment(environment);
        inside.setProcessChannelMode(QProcess::MergedChannels);
        inside.start(u"unshare"_s,
                     {u"--mount"_s, u"--propagation"_s, u"private"_s, u"sh"_s, u"-c"_s,
                      u"mount --bind \"$1\" /etc/resolv.conf && exec \"$2\" "
                      u"cancelDuringAStuckNameLookup"_s,
                      u"sh"_s, resolvConf, QCoreApplication::applicationFilePath()});
        if (!inside.waitForFinished(120000))
            QFAIL("the test in its own namespace did not end");
        const QByteArray output = inside.readAll();
        if (output.contains("unshare: ") || output.contains("mount: "))
            QSKIP(qPrintable(u"no mount namespace of our own here: "_s +
                             QString::fromLocal8Bit(output.trimmed())));
        qInfo().noquote() << QString::fromLocal8Bit(output);
        QCOMPARE(inside.exitCode(), 0);
        return;
    }

    const int silentServer = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QVERIFY(::bind(silentServer, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);

    TransferLimits limits = testLimits();
    limits.connectTimeoutSeconds = 120;
    CurlInet inet(limits, progressAfter(100));
    QElapsedTimer sinceCancel;
    QTimer user;
    whenProgressShows(user, [&sinceCancel](QProgressDialog &dialog) {
        sinceCancel.start();
        dialog.findChild<QPushButton *>()->click();
    });

    const Deadline deadline([] {}, std::chrono::seconds(10));
    QVERIFY_THROWS_EXCEPTION(Cancelled, inet.OpenURL(u"http://quibbet-lookup.example/"_s));
    qInfo("The window was the user's again %lld ms after Cancel", sinceCancel.elapsed());
    QVERIFY2(!deadline.expired(), "the window waited for the name lookup");
    // The worker still waits for the lookup; the program ends without waiting for it.
}

QTEST_MAIN(tst_CurlInet)
#include "tst_curl_inet.moc"
