/*
 * Checks readHeaderLine by feeding it one HTTP response's header text one line at a time, line end
 * included, into a fresh ResponseHead. Each data row gives the raw lines and the status, reason,
 * Content-Type and Content-Encoding expected afterwards. The rows show that interim 1xx heads and
 * trailers never overwrite the final head, that folded lines join the header they continue, and
 * that repeated headers are joined with a comma. They also cover LF-only line ends and FTP
 * replies, which must leave every field zero or empty.
 */
#include "platform/transfer/response_headers.h"

#include <QtTest>

// The header reader, fed one request's header lines as libcurl hands them over: what counts
// is the header block of the final HTTP answer and nothing else.
class tst_ResponseHeaders : public QObject {
    Q_OBJECT

private slots:
    void readsFinalHead_data();
    void readsFinalHead();
};

void tst_ResponseHeaders::readsFinalHead_data()
{
    // An empty QByteArray in the last two columns means the header is expected to be absent from
    // the final head.
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("contentEncoding");

    // koi8 is the value that must lose: it sits in interim heads, trailers and wrongly folded
    // lines. utf16 plays the same part in the FTP rows.
    const QByteArray utf16 = "text/html; charset=utf-16le";
    const QByteArray koi8 = "text/plain; charset=koi8-r";

    QTest::newRow("a head") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                          "Content-Encoding: gzip\r\n\r\n")
                            << 200 << QByteArray("OK") << QByteArray("text/html")
                            << QByteArray("gzip");
    QTest::newRow("line ends of LF only")
        << QByteArray("HTTP/1.0 200 OK\nContent-Type:text/html\n\n") << 200 << QByteArray("OK")
        << QByteArray("text/html") << QByteArray();
    // The space after 404 leaves nothing for the reason, so it stays empty rather than holding a
    // blank.
    QTest::newRow("HTTP/2, no reason")
        << QByteArray("HTTP/2 404 \r\ncontent-type: text/html\r\n\r\n") << 404 << QByteArray()
        << QByteArray("text/html") << QByteArray();
    // The two header names differ only in case, and the values are expected joined by a bare
    // comma, with no space.
    QTest::newRow("codings listed twice")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\ncontent-encoding: br\r\n\r\n")
        << 200 << QByteArray("OK") << QByteArray() << QByteArray("gzip,br");
    // The folded second value becomes "text/plain; level=1": the fold's line end and leading space
    // collapse into one space before the values are joined with ", ".
    QTest::newRow("Content-Type twice, the second folded")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: " + koi8 +
                      "\r\ncontent-type: text/plain;\r\n level=1\r\n\r\n")
        << 200 << QByteArray("OK") << QByteArray(koi8 + ", text/plain; level=1") << QByteArray();
    // The 100 head's Content-Type must not survive into the 200 head, which has none, so the
    // expected type is empty.
    QTest::newRow("interim 100, then the final head")
        << QByteArray("HTTP/1.1 100 Continue\r\nContent-Type: " + koi8 +
                      "\r\n\r\nHTTP/1.1 200 OK\r\nContent-Encoding: br\r\n\r\n")
        << 200 << QByteArray("OK") << QByteArray() << QByteArray("br");
    QTest::newRow("early hints, then the final head")
        << QByteArray(
               "HTTP/1.1 103 Early Hints\r\nContent-Type: " + koi8 +
               "\r\nLink: </s.css>\r\n\r\nHTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n")
        << 200 << QByteArray("OK") << QByteArray("text/html") << QByteArray();
    // Once the blank line ends the final head, later lines are trailers and leave the fields as
    // the head set them.
    QTest::newRow("trailer after the final head")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n"
                      "Transfer-Encoding: chunked\r\n\r\nContent-Type: " +
                      koi8 + "\r\nContent-Encoding: gzip\r\n\r\n")
        << 200 << QByteArray("OK") << QByteArray("text/plain; charset=utf-8") << QByteArray();
    // Even a line that looks like a new status line is ignored after the final head, so 200 and
    // "OK" stay.
    QTest::newRow("trailer shaped like a status line")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"
                      "HTTP/1.1 500 Oops\r\nContent-Type: " +
                      koi8 + "\r\n\r\n")
        << 200 << QByteArray("OK") << QByteArray("text/html") << QByteArray();
    // The folded line continues X-Note, so the Content-Type text inside it must not reach
    // contentType.
    QTest::newRow("folded line of another header")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-Note: first\r\n"
                      " Content-Type: " +
                      koi8 + "\r\n\r\n")
        << 200 << QByteArray("OK") << QByteArray("text/html") << QByteArray();
    QTest::newRow("folded Content-Type")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain;\r\n charset=koi8-r\r\n\r\n")
        << 200 << QByteArray("OK") << koi8 << QByteArray();
    // Each fold's leading run of whitespace, whether tab, space or both, becomes a single space:
    // "gzip," + fold + "deflate," gives "gzip, deflate,".
    QTest::newRow("folded by a tab, twice")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Encoding: gzip,\r\n\tdeflate,\r\n \t br\r\n\r\n")
        << 200 << QByteArray("OK") << QByteArray() << QByteArray("gzip, deflate, br");
    // A folded line straight after the status line continues no header and is dropped.
    QTest::newRow("folded line after the status line")
        << QByteArray("HTTP/1.1 200 OK\r\n Content-Type: " + koi8 + "\r\n\r\n") << 200
        << QByteArray("OK") << QByteArray() << QByteArray();
    // The first line is no HTTP status line, so status stays 0 and the header-shaped lines in the
    // reply are not read.
    QTest::newRow("FTP server's multi-line reply")
        << QByteArray("220-Welcome\r\nContent-Type: " + utf16 +
                      "\r\nContent-Encoding: gzip\r\n220 Ready\r\n")
        << 0 << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("FTP reply, then a blank line")
        << QByteArray("230-Logged in\r\n\r\nContent-Type: " + utf16 + "\r\n230 OK\r\n") << 0
        << QByteArray() << QByteArray() << QByteArray();
    // A line of spaces is a fold that adds nothing, so only the truly empty line ends the head and
    // the type stays "text/html".
    QTest::newRow("a blank line in the head is no line end")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n  \r\n\r\n") << 200
        << QByteArray("OK") << QByteArray("text/html") << QByteArray();
}

void tst_ResponseHeaders::readsFinalHead()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, contentEncoding);

    ResponseHead head;
    qsizetype start = 0;
    // Every row ends in a line end, so indexOf always finds one and each slice is a whole line.
    // For "HTTP/1.1 200 OK\r\n…" the '\n' sits at 16, end is 17, and the first slice is those 17
    // bytes.
    while (start < lines.size()) {
        const qsizetype end = lines.indexOf('\n', start) + 1;
        readHeaderLine(head, QByteArrayView(lines).sliced(start, end - start));
        start = end;
    }
    QCOMPARE(head.httpStatus, status);
    QCOMPARE(head.httpReason, reason);
    QCOMPARE(head.contentType, contentType);
    QCOMPARE(head.contentEncoding, contentEncoding);
}

QTEST_GUILESS_MAIN(tst_ResponseHeaders)
#include "tst_response_headers.moc"
