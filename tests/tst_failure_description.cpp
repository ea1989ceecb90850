#include "awkward_passwords.h"
#include "platform/transfer/failure_description.h"

#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TransferObservation)

// The one-line descriptions that a failed transfer shows, from what the transfer saw; no
// socket is needed, so every wording is reached, also those that loopback servers can't provoke.
class tst_FailureDescription : public QObject {
    Q_OBJECT

private slots:
    void transferFailures_data();
    void transferFailures();
    void hidesUserInfo_data();
    void hidesUserInfo();
    void httpStatus_data();
    void httpStatus();
};

namespace {

TransferObservation seen(CURLcode code, const QString &errorText = {},
                         const QByteArray &where = "http://example.com/doc.html")
{
    TransferObservation observation;
    observation.code = code;
    observation.errorText = errorText;
    observation.where = parseUrl(where);
    return observation;
}

TransferObservation with(TransferObservation observation,
                         const std::function<void(TransferObservation &)> &change)
{
    change(observation);
    return observation;
}

} // namespace

void tst_FailureDescription::transferFailures_data()
{
    QTest::addColumn<TransferObservation>("observation");
    QTest::addColumn<QString>("description");

    QTest::newRow("host not resolved")
        << seen(CURLE_COULDNT_RESOLVE_HOST, u"Could not resolve host: example.com"_s)
        << u"Could not resolve host example.com"_s;

    const struct {
        const char *name;
        long osError;
        const char *cause;
    } connectErrors[] = {
        {"connection refused", ECONNREFUSED, ": connection refused"},
        {"connection reset", ECONNRESET, ": connection reset"},
        {"connection timed out", ETIMEDOUT, ": no answer"},
        {"host unreachable", EHOSTUNREACH, ": host unreachable"},
        {"network unreachable", ENETUNREACH, ": network unreachable"},
        {"other errno", EPERM, ""},
    };
    for (const auto &error : connectErrors)
        QTest::newRow(error.name) << with(seen(CURLE_COULDNT_CONNECT), [&](auto &o) {
            o.osError = error.osError;
        }) << u"Could not connect to example.com port 80"_s + QLatin1String(error.cause);
    QTest::newRow("proxy refused")
        << with(seen(CURLE_COULDNT_CONNECT,
                     u"Failed to connect to proxy.example port 3128 after 2 ms: Couldn't "
                     u"connect to server"_s),
                [](auto &o) { o.osError = ECONNREFUSED; })
        << u"Could not connect to proxy.example port 3128: connection refused"_s;

    QTest::newRow("connect time-out")
        << seen(CURLE_OPERATION_TIMEDOUT, {}, "https://example.com:8443/")
        << u"Could not connect to example.com port 8443: no answer within 30 seconds"_s;
    QTest::newRow("stalled transfer")
        << with(seen(CURLE_OPERATION_TIMEDOUT), [](auto &o) { o.connected = true; })
        << u"The server stopped sending data (less than 16 bytes a second for 30 seconds)"_s;

    QTest::newRow("FTP reply time-out")
        << with(seen(CURLE_OPERATION_TIMEDOUT, u"FTP response timeout"_s, "ftp://example.com/"),
                [](auto &o) { o.connected = true; })
        << u"The server did not answer within 30 seconds"_s;
    QTest::newRow("malformed address")
        << seen(CURLE_URL_MALFORMAT) << u"The address is not a valid URL"_s;
    QTest::newRow("malformed redirect")
        << with(seen(CURLE_URL_MALFORMAT), [](auto &o) { o.redirects = 1; })
        << u"The server redirected to an address that is not a valid URL"_s;
    QTest::newRow("redirect to file:")
        << seen(CURLE_UNSUPPORTED_PROTOCOL, {}, "file:///etc/passwd")
        << u"The server redirected to a local file, which is not allowed"_s;
    QTest::newRow("redirect to gopher:")
        << seen(CURLE_UNSUPPORTED_PROTOCOL, {}, "gopher://example.com/")
        << u"The server redirected to an unsupported URL scheme \"gopher\""_s;
    QTest::newRow("reply that is not HTTP")
        << seen(CURLE_UNSUPPORTED_PROTOCOL, u"Received HTTP/0.9 when not allowed"_s)
        << u"The server's reply was not understood (Received HTTP/0.9 when not allowed)"_s;
    QTest::newRow("weird server reply")
        << seen(CURLE_WEIRD_SERVER_REPLY, u"Invalid status line"_s)
        << u"The server's reply was not understood (Invalid status line)"_s;
    QTest::newRow("too many redirects")
        << seen(CURLE_TOO_MANY_REDIRECTS) << u"Too many redirects (more than 10)"_s;

    QTest::newRow("certificate not trusted")
        << seen(CURLE_PEER_FAILED_VERIFICATION,
                u"SSL certificate problem: unable to get local issuer certificate"_s)
        << u"The server's certificate could not be verified: unable to get local issuer "
           u"certificate"_s;
    QTest::newRow("certificate for another host")
        << seen(CURLE_PEER_FAILED_VERIFICATION,
                u"SSL: no alternative certificate subject name matches target host name"_s)
        << u"The server's certificate could not be verified: SSL: no alternative certificate "
           u"subject name matches target host name"_s;
    QTest::newRow("TLS connect error")
        << seen(CURLE_SSL_CONNECT_ERROR, u"OpenSSL SSL_connect: Connection reset by peer"_s,
                "https://example.com/")
        << u"Could not set up a secure connection to example.com: OpenSSL SSL_connect: "
           u"Connection reset by peer"_s;
    QTest::newRow("CA store missing")
        << seen(CURLE_SSL_CACERT_BADFILE, u"error setting certificate file"_s)
        << u"The system's trusted certificates could not be loaded"_s;

    QTest::newRow("local file unreadable")
        << seen(CURLE_FILE_COULDNT_READ_FILE, {}, "file:///tmp/a%20b.html")
        << u"Could not read the file /tmp/a b.html"_s;
    QTest::newRow("FTP file not found")
        << seen(CURLE_REMOTE_FILE_NOT_FOUND, {}, "ftp://example.com/missing")
        << u"The document was not found on the server"_s;
    QTest::newRow("FTP access denied")
        << seen(CURLE_REMOTE_ACCESS_DENIED, {}, "ftp://example.com/secret")
        << u"The server denied access to the document"_s;
    QTest::newRow("FTP login denied")
        << seen(CURLE_LOGIN_DENIED, u"Access denied: 530"_s, "ftp://example.com/")
        << u"The server refused the login"_s;

    QTest::newRow("body cut short")
        << seen(CURLE_PARTIAL_FILE, u"transfer closed with 10 bytes remaining to read"_s)
        << u"The transfer ended before the whole document arrived"_s;
    QTest::newRow("receive error")
        << seen(CURLE_RECV_ERROR, u"Recv failure: Connection reset by peer"_s)
        << u"The transfer ended before the whole document arrived (Recv failure: Connection "
           u"reset by peer)"_s;
    QTest::newRow("empty reply") << seen(CURLE_GOT_NOTHING)
                                 << u"The server closed the connection without answering"_s;
    QTest::newRow("reply headers too large")
        << seen(CURLE_OUT_OF_MEMORY) << u"The server's reply is too large to hold in memory"_s;

    QTest::newRow("announced size over the ceiling")
        << seen(CURLE_FILESIZE_EXCEEDED) << u"The document is larger than 256 MiB"_s;
    QTest::newRow("body over the ceiling")
        << with(seen(CURLE_WRITE_ERROR), [](auto &o) { o.tooLarge = true; })
        << u"The document is larger than 256 MiB"_s;
    QTest::newRow("out of memory while receiving")
        << with(seen(CURLE_WRITE_ERROR), [](auto &o) { o.outOfMemory = true; })
        << u"The document is too large to hold in memory"_s;
    QTest::newRow("body reader's own reason wins") << with(seen(CURLE_WRITE_ERROR), [](auto &o) {
        o.receiveFailure = u"The server sent damaged compressed data"_s;
        o.outOfMemory = true;
    }) << u"The server sent damaged compressed data"_s;
    QTest::newRow("write error without a reason")
        << seen(CURLE_WRITE_ERROR, u"Failure writing output to destination"_s)
        << u"Failure writing output to destination"_s;

    QTest::newRow("other code, libcurl's text")
        << seen(CURLE_SEND_ERROR, u"Send failure: Broken pipe"_s) << u"Send failure: Broken pipe"_s;
    QTest::newRow("other code, no text")
        << seen(CURLE_SEND_ERROR) << QString::fromUtf8(curl_easy_strerror(CURLE_SEND_ERROR));
    QTest::newRow("proxy address that libcurl rejects")
        << seen(CURLE_COULDNT_RESOLVE_PROXY,
                u"Unsupported proxy syntax in 'http://alice:secret@proxy.example:3128:8080/'"_s)
        << u"The proxy address \"http://proxy.example:3128:8080/\" is not valid"_s;
    QTest::newRow("control characters make one line")
        << seen(CURLE_SEND_ERROR, u"first\r\nsecond\tthird\u0007"_s) << u"first second third"_s;
}

void tst_FailureDescription::transferFailures()
{
    QFETCH(TransferObservation, observation);
    QFETCH(QString, description);
    QCOMPARE(describeFailure(observation, TransferLimits()), description);
}

// libcurl quotes a proxy's address as it was given, and any message may quote an address:
// no part of a user-info may show, whatever it holds.
void tst_FailureDescription::hidesUserInfo_data()
{
    QTest::addColumn<TransferObservation>("observation");
    QTest::addColumn<QString>("description");

    const QString syntax = u"Unsupported proxy syntax in '%1'"_s;
    const QString invalid = u"The proxy address \"%1\" is not valid"_s;
    for (const AwkwardPassword &sample : awkwardPasswords) {
        const QString userInfo = u"alice:"_s + QString::fromUtf8(sample.password) + u'@';
        QTest::addRow("%s", sample.name)
            << seen(CURLE_COULDNT_RESOLVE_PROXY,
                    syntax.arg(u"http://"_s + userInfo + u"127.0.0.1:99999"_s))
            << invalid.arg(u"http://127.0.0.1:99999"_s);
        QTest::addRow("%s, no scheme", sample.name)
            << seen(CURLE_COULDNT_RESOLVE_PROXY, syntax.arg(userInfo + u"127.0.0.1:99999"_s))
            << invalid.arg(u"127.0.0.1:99999"_s);
    }

    const QString secret = u"alice:it's se\"cret@"_s;
    QTest::newRow("a later libcurl's reason after the address")
        << seen(CURLE_COULDNT_RESOLVE_PROXY,
                syntax.arg(u"http://"_s + secret + u"127.0.0.1:99999"_s) +
                    u": Port number was not a decimal number between 0 and 65535"_s)
        << invalid.arg(u"http://127.0.0.1:99999"_s);
    QTest::newRow("scheme that libcurl refuses for a proxy")
        << seen(CURLE_COULDNT_CONNECT,
                u"Unsupported proxy scheme for 'ftp://%1proxy.example/'"_s.arg(secret))
        << u"The proxy address \"ftp://proxy.example/\" names an unsupported scheme"_s;
    QTest::newRow("HTTPS proxy without libcurl's support")
        << seen(CURLE_NOT_BUILT_IN,
                u"Unsupported proxy 'https://%1proxy.example', libcurl is built without the "
                u"HTTPS-proxy support."_s.arg(secret))
        << u"The proxy address \"https://proxy.example\" names an HTTPS proxy, which this "
           u"system's libcurl cannot use"_s;

    // libcurl's buffer holds 255 bytes of a message; the rest, the '@' included, is lost.
    const auto cut = [](const QString &message) {
        return QString::fromUtf8(message.toUtf8().left(CURL_ERROR_SIZE - 1));
    };
    const QString longPassword =
        u"http://alice:it's se\"cret"_s + QString(300, u'x') + u"@proxy.example"_s;
    QTest::newRow("rejected proxy, message cut inside the password")
        << seen(CURLE_COULDNT_RESOLVE_PROXY, cut(syntax.arg(longPassword)))
        << u"The proxy address is not valid"_s;
    QTest::newRow("other message, cut inside a password")
        << seen(CURLE_SEND_ERROR, cut(u"Send failure to '%1'"_s.arg(longPassword)))
        << QString::fromUtf8(curl_easy_strerror(CURLE_SEND_ERROR));
    QTest::newRow("other message quoting an address")
        << seen(CURLE_SEND_ERROR, u"Send failure to 'http://%1proxy.example'"_s.arg(secret))
        << QString::fromUtf8(curl_easy_strerror(CURLE_SEND_ERROR));
    QTest::newRow("reply not understood, quoting an address")
        << seen(CURLE_WEIRD_SERVER_REPLY, u"Odd answer from 'ftp://%1host'"_s.arg(secret))
        << u"The server's reply was not understood (%1)"_s.arg(
               QString::fromUtf8(curl_easy_strerror(CURLE_WEIRD_SERVER_REPLY)));
}

void tst_FailureDescription::hidesUserInfo()
{
    QFETCH(TransferObservation, observation);
    QFETCH(QString, description);
    const QString shown = describeFailure(observation, TransferLimits());
    QCOMPARE(shown, description);
    for (const QString &secret : {u"alice"_s, u"cret"_s})
        QVERIFY2(!shown.contains(secret), qPrintable(shown));
}

void tst_FailureDescription::httpStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QString>("description");

    QTest::newRow("server's reason")
        << 404 << QByteArray("Nicht gefunden") << u"HTTP 404 Nicht gefunden"_s;
    QTest::newRow("unknown status, no reason") << 418 << QByteArray() << u"HTTP 418"_s;
    QTest::newRow("reason on one line")
        << 500 << QByteArray("Broken\r\n  badly\t") << u"HTTP 500 Broken badly"_s;
    QTest::newRow("long reason cut")
        << 503 << QByteArray(300, 'x') << u"HTTP 503 "_s + QString(100, u'x');

    const struct {
        int status;
        const char *reason;
    } standard[] = {
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {410, "Gone"},
        {429, "Too Many Requests"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    };
    for (const auto &row : standard)
        QTest::addRow("%d without a reason", row.status)
            << row.status << QByteArray()
            << u"HTTP %1 %2"_s.arg(row.status).arg(QLatin1String(row.reason));
}

void tst_FailureDescription::httpStatus()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    QFETCH(QString, description);
    QCOMPARE(describeHttpStatus(status, reason), description);
}

QTEST_GUILESS_MAIN(tst_FailureDescription)
#include "tst_failure_description.moc"
