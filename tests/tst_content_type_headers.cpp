#include "platform/text/text_decoding.h"
#include "platform/transfer/response_headers.h"

#include <QtTest>

namespace {

const QByteArray koi8Word("\xf0\xd2\xc9\xd7\xc5\xd4");
const QString word = QStringLiteral("Привет");
// The same bytes when the headers name no usable charset: not UTF-8, so windows-1252.
const QString undeclared = QStringLiteral("ðÒÉ×ÅÔ");

} // namespace

// The Content-Type headers of an answer, read as browsers extract a MIME type from them: from
// header lines as libcurl hands them over to the text of a KOI8-R document.
class tst_ContentTypeHeaders : public QObject {
    Q_OBJECT

private slots:
    void extractsMimeType_data();
    void extractsMimeType();
};

void tst_ContentTypeHeaders::extractsMimeType_data()
{
    QTest::addColumn<QList<QByteArray>>("values");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, QList<QByteArray> values, const QString &expected) {
        QTest::newRow(name) << values << expected;
    };
    row("one header", {"text/html; charset=koi8-r"}, word);
    row("same type again keeps the charset", {"text/html; charset=koi8-r", "text/html"}, word);
    row("same type in a comma list keeps the charset", {"text/html; charset=koi8-r, text/html"},
        word);
    row("same type in another letter case keeps the charset",
        {"TEXT/html; charset=koi8-r", "text/HTML"}, word);
    row("another type drops the charset", {"text/plain; charset=koi8-r", "text/html"}, undeclared);
    row("a charset of its own beats the earlier one",
        {"text/html; charset=windows-1251", "text/html; charset=koi8-r"}, word);
    row("the charset that came with the type, not the latest",
        {"text/html; charset=koi8-r", "text/html; charset=windows-1251", "text/html"}, word);
    row("an empty quoted charset is a charset of its own",
        {"text/html; charset=koi8-r", "text/html; charset=\"\""}, undeclared);
    row("a type that lost its charset does not get it back",
        {"text/html; charset=koi8-r", "text/plain", "text/html"}, undeclared);
    row("malformed type after it is skipped", {"text/html; charset=koi8-r", "html"}, word);
    row("*/* after it is skipped", {"text/html; charset=koi8-r", "*/*"}, word);
    row("empty header after it is skipped", {"text/html; charset=koi8-r", ""}, word);
    row("malformed type before it", {"nonsense, text/html; charset=koi8-r"}, word);
    row("comma within quotes does not split", {"text/html; note=\"a, text/plain\"; charset=koi8-r"},
        word);
    row("escaped quote within quotes does not end them",
        {"text/html; note=\"a\\\", text/plain\"; charset=koi8-r"}, word);
    row("charset then the same type in one header", {"text/html;charset=koi8-r,text/html"}, word);
    row("whitespace around a comma", {"text/html; charset=koi8-r \t, \ttext/html"}, word);
}

void tst_ContentTypeHeaders::extractsMimeType()
{
    QFETCH(QList<QByteArray>, values);
    QFETCH(QString, expected);

    ResponseHead head;
    readHeaderLine(head, "HTTP/1.1 200 OK\r\n");
    for (const QByteArray &value : values)
        readHeaderLine(head, "Content-Type: " + value + "\r\n");
    readHeaderLine(head, "\r\n");
    QCOMPARE(decodeDocument(koi8Word, head.contentType), expected);
}

QTEST_GUILESS_MAIN(tst_ContentTypeHeaders)
#include "tst_content_type_headers.moc"
