/*
 * Checks decodeDocument, which turns a document's bytes plus a Content-Type header value into a
 * QString. The rows fix the order of choice: a byte-order mark, then the header's charset
 * parameter, then a <meta> declaration unless the type is one such as text/plain or text/css, and
 * otherwise UTF-8 if all of it is valid, else windows-1252. Each data function builds rows of
 * bytes, header and expected text, and each test function makes one decodeDocument call per row.
 * Further rows cover label aliases, legacy encodings, the replacement encoding, x-user-defined,
 * embedded NUL bytes and how malformed input becomes U+FFFD.
 */
#include "platform/text/text_decoding.h"

#include <QtTest>

namespace {

// Keeps embedded NUL bytes, which QByteArray's const char * constructor would stop at.
template <std::size_t N> QByteArray bytes(const char (&literal)[N])
{
    // N - 1 drops only the literal's terminating NUL, so bytes("a\0b") has size 3.
    return QByteArray(literal, N - 1);
}

// The same word in two encodings; rows expect word whenever the matching encoding was chosen.
const QByteArray windows1251Word = bytes("\xcf\xf0\xe8\xe2\xe5\xf2");
const QByteArray koi8Word = bytes("\xf0\xd2\xc9\xd7\xc5\xd4");
const QString word = QStringLiteral("Привет");
// What koi8Word looks like when nothing declared its encoding: not UTF-8, so windows-1252.
const QString koi8WordUndeclared = QStringLiteral("ðÒÉ×ÅÔ");

QByteArray charsetHeader(const QByteArray &label)
{
    // The label goes in as given, quotes and backslashes included, so the rows also test how the
    // header is parsed.
    return "text/html; charset=" + label;
}

} // namespace

class tst_TextDecoding : public QObject {
    Q_OBJECT

private slots:
    void picksEncoding_data();
    void picksEncoding();
    void readsMetaDeclarations_data();
    void readsMetaDeclarations();
    void readsLateMetaDeclarations_data();
    void readsLateMetaDeclarations();
    void readsLabelsAsBrowsers_data();
    void readsLabelsAsBrowsers();
    void decodesLegacyEncodings_data();
    void decodesLegacyEncodings();
    void keepsNulsAndMarksInvalidInput_data();
    void keepsNulsAndMarksInvalidInput();
};

void tst_TextDecoding::picksEncoding_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("expected");

    // With no bytes, the result is empty whatever the type.
    QTest::newRow("empty document") << QByteArray() << QByteArray() << QString();
    QTest::newRow("empty HTML document") << QByteArray() << QByteArray("text/html") << QString();

    // Letters after a hex escape are ones that can't be read as more hex digits.
    QTest::newRow("UTF-8 byte-order mark")
        << bytes("\xef\xbb\xbfno\xc3\xabl") << QByteArray() << QStringLiteral("noël");
    // The mark is consumed and not returned: only "hé" comes out.
    QTest::newRow("UTF-16LE byte-order mark")
        << bytes("\xff\xfeh\0\xe9\0") << QByteArray() << QStringLiteral("hé");
    QTest::newRow("UTF-16BE byte-order mark")
        << bytes("\xfe\xff\0h\0\xe9") << QByteArray() << QStringLiteral("hé");
    // The mark decides even against a header naming another encoding.
    QTest::newRow("byte-order mark beats header charset")
        << bytes("\xef\xbb\xbf\xc3\xa9") << charsetHeader("windows-1252") << QStringLiteral("é");
    // With a UTF-8 mark, the meta stays plain text and never changes the encoding.
    QTest::newRow("byte-order mark beats meta")
        << bytes("\xef\xbb\xbf<meta charset=koi8-r>\xc3\xa9") << QByteArray()
        << QStringLiteral("<meta charset=koi8-r>é");
    // Only the first mark is dropped; a second U+FEFF stays as text.
    QTest::newRow("U+FEFF after the byte-order mark is text")
        << bytes("\xef\xbb\xbf\xef\xbb\xbfz") << QByteArray() << QStringLiteral("\uFEFFz");

    QTest::newRow("header charset") << windows1251Word << charsetHeader("windows-1251") << word;
    // Quotes around the label are removed, and the label matches without regard to case.
    QTest::newRow("header charset quoted") << koi8Word << charsetHeader("\"KOI8-R\"") << word;
    // Inside quotes, a backslash escapes the next byte, so "koi\8-r" reads as koi8-r.
    QTest::newRow("header charset with escapes in quotes")
        << koi8Word << charsetHeader("\"koi\\8-r\"") << word;
    QTest::newRow("header parameter name in any case, whitespace around")
        << windows1251Word << QByteArray(" Text/HTML ;\t CharSet=cp1251 \r\n") << word;
    // A charset= inside another parameter's quoted value is not a parameter, and neither is the
    // ';' inside those quotes.
    QTest::newRow("header charset after other parameters")
        << koi8Word << QByteArray("text/html; q=\"a;charset=cp1251\"; level=1; charset=koi8-r")
        << word;
    QTest::newRow("header charset before another parameter")
        << windows1251Word << QByteArray("text/html;charset=windows-1251;format=flowed") << word;
    QTest::newRow("first header charset wins")
        << koi8Word << QByteArray("text/html; charset=koi8-r; charset=windows-1251") << word;
    QTest::newRow("header charset applies to any type")
        << koi8Word << QByteArray("text/plain; charset=koi8-r") << word;
    // A declared UTF-16 with no mark reads the bytes as little-endian: "h\0i\0" gives "hi".
    QTest::newRow("header charset UTF-16 without byte-order mark")
        << bytes("h\0i\0") << QByteArray("text/plain; charset=utf-16") << QStringLiteral("hi");
    // With the space before '=', no charset is found. There is no meta either, and the bytes are
    // not UTF-8, so windows-1252 applies.
    QTest::newRow("space before '=' is no charset parameter")
        << koi8Word << QByteArray("text/html; charset =koi8-r") << koi8WordUndeclared;
    // The unknown label is dropped, and the document, valid UTF-8, decodes as UTF-8.
    QTest::newRow("unknown header charset is ignored")
        << bytes("caf\xc3\xa9") << charsetHeader("no-such-thing") << QStringLiteral("café");
    // The same two UTF-8 bytes, read as a single-byte encoding, give two characters.
    QTest::newRow("header charset ISO-8859-16")
        << bytes("caf\xc3\xa9") << charsetHeader("iso-8859-16") << QStringLiteral("cafĂ©");
    // A label of the replacement encoding turns a non-empty document into a single U+FFFD, and an
    // empty one into an empty string.
    QTest::newRow("header charset of the replacement encoding")
        << bytes("caf\xc3\xa9") << charsetHeader("iso-2022-kr") << QStringLiteral("\uFFFD");
    QTest::newRow("header charset of the replacement encoding, empty document")
        << QByteArray() << charsetHeader("hz-gb-2312") << QString();
    QTest::newRow("byte-order mark beats the replacement encoding")
        << bytes("\xef\xbb\xbf\xc3\xa9") << charsetHeader("iso-2022-cn") << QStringLiteral("é");
    QTest::newRow("meta naming the replacement encoding")
        << "<meta charset=iso-2022-kr>" + koi8Word << QByteArray("text/html")
        << QStringLiteral("\uFFFD");
    // Bytes below 0x80 read as ASCII; each higher byte b becomes U+F700 + b, so 0xC3 gives U+F7C3
    // and 0xFF gives U+F7FF.
    QTest::newRow("header charset x-user-defined")
        << bytes("caf\xc3\xa9\x80\xff") << charsetHeader("x-user-defined")
        << QStringLiteral("caf\uF7C3\uF7A9\uF780\uF7FF");
    // An unknown header label falls through to the meta declaration.
    QTest::newRow("unknown header charset falls to meta")
        << "<meta charset=koi8-r>" + koi8Word << charsetHeader("bogus")
        << QStringLiteral("<meta charset=koi8-r>") + word;
    // The header wins, so the windows-1251 bytes after the meta read right, and the ASCII meta
    // text is unchanged either way.
    QTest::newRow("header beats meta")
        << "<meta charset=koi8-r>" + windows1251Word << charsetHeader("windows-1251")
        << QStringLiteral("<meta charset=koi8-r>") + word;

    // Undeclared bytes that are entirely valid UTF-8, including a four-byte sequence, decode as
    // UTF-8.
    QTest::newRow("valid UTF-8 undeclared")
        << bytes("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80") << QByteArray("text/html")
        << QStringLiteral("café € 😀");
    QTest::newRow("ASCII undeclared")
        << QByteArray("plain") << QByteArray() << QStringLiteral("plain");
    // One invalid byte sends the whole document to windows-1252, where 0x93, 0x94 and 0x80 become
    // curly quotes and the euro sign.
    QTest::newRow("invalid UTF-8 undeclared is windows-1252")
        << bytes("\x93quoted\x94 \x80") << QByteArray("text/html") << QStringLiteral("“quoted” €");
    // A sequence cut off at the end also counts as invalid UTF-8, so the last byte becomes "Ã".
    QTest::newRow("UTF-8 cut short at the end is windows-1252")
        << bytes("caf\xc3") << QByteArray() << QStringLiteral("cafÃ");
}

void tst_TextDecoding::picksEncoding()
{
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, expected);

    QCOMPARE(decodeDocument(document, contentType), expected);
}

void tst_TextDecoding::readsMetaDeclarations_data()
{
    QTest::addColumn<QByteArray>("markup");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("declaresKoi8");

    QTest::newRow("charset double-quoted")
        << QByteArray("<meta charset=\"koi8-r\">") << QByteArray("text/html") << true;
    QTest::newRow("charset single-quoted")
        << QByteArray("<meta charset='koi8-r'>") << QByteArray("text/html") << true;
    QTest::newRow("charset unquoted, upper case")
        << QByteArray("<META CHARSET=KOI8-R>") << QByteArray("text/html") << true;
    // Spaces inside the quoted label are trimmed.
    QTest::newRow("charset label padded with spaces")
        << QByteArray("<meta charset=\" koi8-r \">") << QByteArray("text/html") << true;
    // '/' separates attributes the way whitespace does.
    QTest::newRow("charset after a slash")
        << QByteArray("<meta/charset=\"koi8-r\"/>") << QByteArray("text/html") << true;
    QTest::newRow("no content type") << QByteArray("<meta charset=koi8-r>") << QByteArray() << true;
    QTest::newRow("malformed content type")
        << QByteArray("<meta charset=koi8-r>") << QByteArray("html") << true;
    QTest::newRow("unknown content type")
        << QByteArray("<meta charset=koi8-r>") << QByteArray("unknown/unknown") << true;
    QTest::newRow("any type, */*")
        << QByteArray("<meta charset=koi8-r>") << QByteArray("*/*") << true;
    QTest::newRow("XHTML") << QByteArray("<meta charset=koi8-r>")
                           << QByteArray("application/xhtml+xml") << true;
    // text/plain and text/css are the rows whose meta is ignored.
    QTest::newRow("plain text ignores meta")
        << QByteArray("<meta charset=koi8-r>") << QByteArray("text/plain") << false;
    QTest::newRow("stylesheet ignores meta")
        << QByteArray("<meta charset=koi8-r>") << QByteArray("text/css") << false;

    QTest::newRow("http-equiv then content")
        << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">")
        << QByteArray("text/html") << true;
    QTest::newRow("content then http-equiv")
        << QByteArray("<meta content='text/html;charset=KOI8-R' http-equiv='content-type'>")
        << QByteArray("text/html") << true;
    // Inside content, spaces around '=' and quotes around the label are allowed.
    QTest::newRow("http-equiv unquoted, charset quoted inside content")
        << QByteArray("<meta http-equiv=content-type content=\"text/html; charset = 'koi8-r'\">")
        << QByteArray("text/html") << true;
    // Without http-equiv content-type, a content attribute declares nothing, even with a charset
    // in it.
    QTest::newRow("content without http-equiv")
        << QByteArray("<meta content=\"text/html; charset=koi8-r\">") << QByteArray("text/html")
        << false;
    QTest::newRow("content with another http-equiv")
        << QByteArray("<meta http-equiv=refresh content=\"5; charset=koi8-r\">")
        << QByteArray("text/html") << false;
    QTest::newRow("charset attribute beats content")
        << QByteArray("<meta content=\"text/html; charset=utf-8\" http-equiv=content-type "
                      "charset=koi8-r>")
        << QByteArray("text/html") << true;
    // The first of two same-named attributes is used and the second is ignored.
    QTest::newRow("first of repeated attributes counts")
        << QByteArray("<meta charset=koi8-r charset=utf-8>") << QByteArray("text/html") << true;
    // A meta whose label names nothing is skipped, and the scan goes on to the next meta.
    QTest::newRow("unknown charset, then a usable meta")
        << QByteArray("<meta charset=bogus><meta charset=koi8-r>") << QByteArray("text/html")
        << true;

    // A '>' inside a comment doesn't end it; only "-->" does.
    QTest::newRow("meta inside a comment")
        << QByteArray("<!-- a > b <meta charset=koi8-r> -->") << QByteArray("text/html") << false;
    QTest::newRow("meta after a comment")
        << QByteArray("<!-- note --><meta charset=koi8-r>") << QByteArray("text/html") << true;
    // "<!-->" is a complete empty comment, so the meta after it counts.
    QTest::newRow("meta after an empty comment <!-->")
        << QByteArray("<!--><meta charset=koi8-r>") << QByteArray("text/html") << true;
    // A quoted attribute value hides the markup inside it.
    QTest::newRow("meta inside another tag's attribute")
        << QByteArray("<p title=\"<meta charset=koi8-r>\">") << QByteArray("text/html") << false;
    // Processing instructions, the doctype, start tags and stray end tags are stepped over on the
    // way to the meta.
    QTest::newRow("meta after declarations and tags")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE html><html lang=ru></x><head>"
                      "<meta charset=koi8-r>")
        << QByteArray("text/html") << true;
    // Only a tag named exactly meta counts.
    QTest::newRow("metadata is not meta")
        << QByteArray("<metadata charset=koi8-r>") << QByteArray("text/html") << false;
    // A tag with no '>' before the end of the document declares nothing.
    QTest::newRow("meta without its closing '>' before the document ends")
        << QByteArray("<meta charset=\"koi8-r\"") << QByteArray("text/html") << false;

    const QByteArray meta("<meta charset=koi8-r>");
    // The 1024 - 21 spaces put the meta's '>' on byte 1024 itself, the last byte of the window.
    QTest::newRow("meta ending at byte 1024")
        << QByteArray(1024 - meta.size(), ' ') + meta << QByteArray("text/html") << true;
    // Before parsing, browsers don't know scripts: a <meta> in one's text still counts there.
    QTest::newRow("meta in a script's text within the first 1024 bytes")
        << "<script>document.write('" + meta + "');</script>" << QByteArray("text/html") << true;
}

// Each row puts its markup before KOI8-R text: declared, the text reads right; otherwise it isn't
// UTF-8 and comes out as windows-1252.
void tst_TextDecoding::readsMetaDeclarations()
{
    QFETCH(QByteArray, markup);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, declaresKoi8);

    // All the markup is ASCII, so reading it as Latin-1 gives the same text whichever encoding
    // wins.
    const QString expected =
        QString::fromLatin1(markup) + (declaresKoi8 ? word : koi8WordUndeclared);
    QCOMPARE(decodeDocument(markup + koi8Word, contentType), expected);
}

void tst_TextDecoding::readsLateMetaDeclarations_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("expected");

    const QByteArray html("text/html");
    const QByteArray meta("<meta charset=koi8-r>");
    // Pushes what follows past the first 1024 bytes, as a licence or generator banner does.
    const QByteArray licence = "<!--\n" +
                               QByteArray("  Licensed under the Apache License, Version 2.0 -- "
                                          "see <http://www.apache.org/licenses/>.\n")
                                   .repeated(16) +
                               "-->\n";
    // The script body holds '<', '>', a split "</scrip" and "<!-" that must not end it; its 60
    // extra lines carry it well past 1024 bytes.
    const QByteArray script = "<script>\nif (a < b && c > d) s = '</scrip' + 't>' + \"<!-\";\n" +
                              QByteArray("var x = \"<p>\" + 1;\n").repeated(60) + "</script>";
    // The style body's '>' selectors must not be read as the end of a tag.
    const QByteArray style =
        "<style>\n" + QByteArray("p > a { color: red }\n").repeated(60) + "</style>";

    // Each markup before KOI8-R text: declared, the text reads right; otherwise it isn't UTF-8
    // and comes out as windows-1252.
    const auto declares = [&](const char *name, const QByteArray &markup) {
        QTest::newRow(name) << markup + koi8Word << html << QString::fromLatin1(markup) + word;
    };
    const auto ignores = [&](const char *name, const QByteArray &markup,
                             const QByteArray &contentType = "text/html") {
        QTest::newRow(name) << markup + koi8Word << contentType
                            << QString::fromLatin1(markup) + koi8WordUndeclared;
    };

    declares("after a long comment", licence + meta);
    // A comment can also end with "--!>".
    declares("after a comment that ends in --!>", "<!--" + licence + "--!>" + meta);
    // Script and style bodies are skipped up to their own end tag, matched without regard to case
    // and with a space allowed before '>'.
    declares("after scripts and a style",
             script + "<script src=a.js></script>" + style + "<SCRIPT>x()</SCRIPT >" + meta);
    // A meta in the body still counts, after text that contains a '<'.
    declares("in the body, after text", licence + "<body><p>a < b</p>" + meta);
    // The meta's '>' is the 1025th byte, so only the later, fuller scan can find it.
    declares("meta running past byte 1024", QByteArray(1025 - meta.size(), ' ') + meta);
    const QByteArray quotedMeta("<meta charset=\"koi8-r\"");
    // The tag starts within the first 1024 bytes but its '>' falls just outside them.
    declares("meta whose '>' is past byte 1024",
             QByteArray(1024 - quotedMeta.size(), ' ') + quotedMeta + '>');
    declares("meta after byte 1024", QByteArray(2000, ' ') + meta);
    // Past the first 1024 bytes too, the first usable declaration wins.
    declares("first declaration wins", licence + meta + "<meta charset=windows-1251>");
    declares("unknown charset, then a usable meta", licence + "<meta charset=bogus>" + meta);
    declares("http-equiv pragma",
             licence + "<meta http-equiv=Content-Type content='text/html; Charset=KOI8-R'>");
    // The parser tries the pragma when the charset names nothing; the prescan doesn't.
    declares("unknown charset beside a pragma, within the first 1024 bytes",
             "<meta charset=bogus http-equiv=content-type content='charset=koi8-r'>");
    declares("after an empty comment <!-->", licence + "<!-->" + meta);
    // Inside a script, "<!--" followed by "<script>" keeps the inner "</script>" from ending it;
    // the "-->" and the last "</script>" do end it.
    declares("after a script that hides \"</script>\" behind <!-- <script>",
             licence + "<script><!--\ndocument.write('<script>x()</script>');\n//--></script>" +
                 meta);
    // A '>' inside a quoted attribute value does not end the tag.
    declares("after '>' in a quoted attribute value", licence + "<a title='>'>x</a>" + meta);
    // A processing instruction ends at its first '>', quotes or not, so the rest is text and the
    // meta after it counts.
    declares("after <?...>, which a '>' ends even in quotes", licence + "<?xml a=\"b>\"?>" + meta);
    // These elements' content is read as text until their own end tag, in any case and with a
    // space before '>'. "</namex>" and "</name-" do not end it, so the meta inside is ignored.
    for (const char *element :
         {"title", "textarea", "style", "xmp", "iframe", "noembed", "noframes", "noscript"}) {
        const QByteArray name(element);
        declares(("after " + name).constData(),
                 licence + "<" + name + ">" + meta + "</" + name.toUpper() + " >" + meta);
        ignores(("inside " + name).constData(),
                licence + "<" + name + ">" + meta + "</" + name + "x>" + "</" + name + "-" + meta);
    }

    // A meta in a script's text is skipped past the first 1024 bytes, unlike the earlier row
    // within them.
    ignores("inside a script's text", licence + "<script>document.write('" + meta + "')</script>");
    ignores("inside a long script's text", script.chopped(9) + meta + "</script>");
    // With "<!--" then "<script>", the inner "</script>" doesn't end the script, and the meta
    // after it stays script text.
    ignores("inside a script after <!-- <script>",
            licence + "<script><!--\ndocument.write('<script>x()</script>" + meta + "');\n");
    ignores("inside a comment", licence + "<!-- " + meta + " -->");
    // "<!--!>" does not end the comment that "<!--" opened.
    ignores("inside a comment that <!--!> does not end", licence + "<!--!>" + meta + "-->");
    ignores("inside a quoted attribute value", licence + "<p title=\"" + meta + "\">");
    // Everything after <plaintext> is text to the end of the document.
    ignores("after plaintext", licence + "<plaintext>" + meta);
    // An end tag's attributes declare nothing.
    ignores("in an end tag", licence + "</meta charset=koi8-r>");
    ignores("content without http-equiv", licence + "<meta content='text/html; charset=koi8-r'>");
    ignores("cut short by the end of the document", licence + "<meta charset=koi8-r");
    // Types other than those that read meta ignore a late meta too.
    ignores("in a text/plain document", licence + meta, "text/plain");
    ignores("in a document of no text type", licence + meta, "application/octet-stream");

    // Once the header or the start of the document decided, a later <meta> changes nothing.
    const QString readAsWindows1251 = QStringLiteral("рТЙЧЕФ");
    QTest::newRow("after the first 1024 bytes of a page the header decided")
        << licence + meta + koi8Word << QByteArray("text/html; charset=windows-1251")
        << QString::fromLatin1(licence + meta) + readAsWindows1251;
    // The early meta decides, so the later KOI8-R meta changes nothing.
    const QByteArray early = "<meta charset=windows-1251>" + licence + meta;
    QTest::newRow("after the first 1024 bytes of a page a meta decided")
        << early + koi8Word << html << QString::fromLatin1(early) + readAsWindows1251;

    // Bytes read as ASCII up to the <meta> cannot be UTF-16: such a label means UTF-8.
    const QByteArray utf16 = licence + "<meta charset=utf-16le>";
    // The trailing 0x80 is invalid in the UTF-8 chosen this way and becomes U+FFFD instead of
    // falling back to windows-1252.
    QTest::newRow("UTF-16 label means UTF-8")
        << utf16 + bytes("caf\xc3\xa9 \x80") << html
        << QString::fromLatin1(utf16) + QStringLiteral("café \uFFFD");
    // A late label of the replacement encoding still turns the whole document, markup included,
    // into a single U+FFFD.
    QTest::newRow("replacement encoding after the first 1024 bytes")
        << licence + "<meta charset=csiso2022kr>" + koi8Word << html << QStringLiteral("\uFFFD");
    const QByteArray userDefined = licence + "<meta charset=x-user-defined>";
    // Chosen from a meta, x-user-defined decodes as windows-1252, so "\xc3\xa9" gives "Ã©".
    QTest::newRow("x-user-defined means windows-1252")
        << userDefined + bytes("caf\xc3\xa9") << html
        << QString::fromLatin1(userDefined) + QStringLiteral("cafÃ©");
}

void tst_TextDecoding::readsLateMetaDeclarations()
{
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, expected);

    QCOMPARE(decodeDocument(document, contentType), expected);
}

void tst_TextDecoding::readsLabelsAsBrowsers_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("expected");

    // 0x80 is the euro sign in windows-1252 but a control character in ISO-8859-1.
    for (const char *label : {"iso-8859-1", "latin1", "us-ascii", "ascii", "l1", "cp1252"})
        QTest::newRow(label) << QByteArray(label) << bytes("\x80") << QStringLiteral("€");
    // The quotes, the spaces and tab inside them, and the upper case all fall away before the
    // lookup.
    QTest::newRow("quoted, padded, upper case")
        << QByteArray("\" ISO-8859-1\t\"") << bytes("\x80") << QStringLiteral("€");
    // These three labels decode the pair the same way.
    for (const char *label : {"x-sjis", "shift_jis", "ms932"})
        QTest::newRow(label) << QByteArray(label) << bytes("\x82\xa0") << QStringLiteral("あ");
    // gb2312, gbk and x-gbk decode the same two-byte sequence alike.
    for (const char *label : {"gb2312", "gbk", "x-gbk"})
        QTest::newRow(label) << QByteArray(label) << bytes("\xd6\xd0") << QStringLiteral("中");
    QTest::newRow("ks_c_5601-1987")
        << QByteArray("ks_c_5601-1987") << bytes("\xc7\xd1") << QStringLiteral("한");
    // 0x80 decodes as the euro sign, which the label's own name would not give.
    QTest::newRow("iso-8859-9 is windows-1254")
        << QByteArray("iso-8859-9") << bytes("\x80\xd0") << QStringLiteral("€Ğ");
    // Both labels decode 0x80 as the euro sign alongside a Thai letter.
    for (const char *label : {"tis-620", "iso-8859-11"})
        QTest::newRow(label) << QByteArray(label) << bytes("\x80\xa1") << QStringLiteral("€ก");
    // iso-8859-8-i decodes the byte to the same letter as the ISO-8859-8 row.
    QTest::newRow("iso-8859-8-i") << QByteArray("iso-8859-8-i") << bytes("\xf9")
                                  << QStringLiteral("ש");
    // Declared UTF-8 marks the stray byte as invalid instead of falling back to windows-1252.
    for (const char *label : {"utf8", "unicode-1-1-utf-8"})
        QTest::newRow(label) << QByteArray(label) << bytes("\xc3\xa9\xe9")
                             << QStringLiteral("é\uFFFD");
}

void tst_TextDecoding::readsLabelsAsBrowsers()
{
    QFETCH(QByteArray, label);
    QFETCH(QByteArray, document);
    QFETCH(QString, expected);

    QCOMPARE(decodeDocument(document, charsetHeader(label)), expected);
}

void tst_TextDecoding::decodesLegacyEncodings_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("expected");

    // The charset also serves as the row name, so every charset appears only once.
    const auto row = [](const char *charset, const QByteArray &document, const QString &expected) {
        QTest::newRow(charset) << QByteArray(charset) << document << expected;
    };
    // Each multi-byte row also includes a character beyond the core set, such as the half-width
    // letter and circled digit here.
    row("Shift_JIS", bytes("\x93\xfa\x96\x7b\x8c\xea\xb1\x87\x40"), QStringLiteral("日本語ｱ①"));
    row("EUC-JP", bytes("\xc6\xfc\xcb\xdc\xb8\xec\x8e\xb1\x8f\xb0\xa1"),
        QStringLiteral("日本語ｱ丂"));
    // Escape sequences switch into a two-byte mode and back to ASCII, so "ok" reads as plain text.
    row("ISO-2022-JP", bytes("\x1b$B\x46\x7c\x4b\x5c\x1b(Bok"), QStringLiteral("日本ok"));
    row("GBK", bytes("\xd6\xd0\xce\xc4"), QStringLiteral("中文"));
    // The two four-byte sequences give U+0080 and U+20000, a character outside the BMP.
    row("gb18030", bytes("\xd6\xd0\x81\x30\x81\x30\x95\x32\x82\x36"),
        QStringLiteral("中\u0080\U00020000"));
    row("Big5", bytes("\xa4\xa4\xa4\xe5\x87\x40"), QStringLiteral("中文䏰"));
    row("EUC-KR", bytes("\xc7\xd1\xb1\xb9\xbe\xee\x81\x41"), QStringLiteral("한국어갂"));
    row("windows-1251", windows1251Word, word);
    row("KOI8-R", koi8Word, word);
    row("KOI8-U", bytes("\xad\xa4"), QStringLiteral("ґє"));
    row("IBM866", bytes("\x8f\xe0\xa8\xa2\xa5\xe2"), word);
    row("ISO-8859-2", bytes("\xa3\xf3\x64\xbc"), QStringLiteral("Łódź"));
    row("ISO-8859-3", bytes("\xd8"), QStringLiteral("Ĝ"));
    row("ISO-8859-4", bytes("\xe0"), QStringLiteral("ā"));
    row("ISO-8859-5", bytes("\xbf"), QStringLiteral("П"));
    row("ISO-8859-6", bytes("\xc7"), QStringLiteral("ا"));
    row("ISO-8859-7", bytes("\xd9"), QStringLiteral("Ω"));
    row("ISO-8859-8", bytes("\xf9"), QStringLiteral("ש"));
    row("ISO-8859-10", bytes("\xc0"), QStringLiteral("Ā"));
    row("ISO-8859-13", bytes("\xe0"), QStringLiteral("ą"));
    row("ISO-8859-14", bytes("\xa1"), QStringLiteral("Ḃ"));
    row("ISO-8859-15", bytes("\xa4"), QStringLiteral("€"));
    row("macintosh", bytes("\x8e"), QStringLiteral("é"));
    row("x-mac-cyrillic", bytes("\x80"), QStringLiteral("А"));
    row("windows-874", bytes("\xe4\xb7\xc2"), QStringLiteral("ไทย"));
    row("windows-1250", bytes("\xb3"), QStringLiteral("ł"));
    row("windows-1253", bytes("\xd9\xec\xdd\xe3\xe1"), QStringLiteral("Ωμέγα"));
    row("windows-1254", bytes("\xfe"), QStringLiteral("ş"));
    row("windows-1255", bytes("\xf9\xec\xe5\xed"), QStringLiteral("שלום"));
    row("windows-1256", bytes("\xd3\xe1\xc7\xe3"), QStringLiteral("سلام"));
    row("windows-1257", bytes("\xc0"), QStringLiteral("Ą"));
    row("windows-1258", bytes("\xd0"), QStringLiteral("Đ"));
    // Named explicitly, each UTF-16 byte order decodes without a byte-order mark.
    row("UTF-16BE", bytes("\0h\0\xe9"), QStringLiteral("hé"));
    row("UTF-16LE", bytes("h\0\xe9\0"), QStringLiteral("hé"));
}

void tst_TextDecoding::decodesLegacyEncodings()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, document);
    QFETCH(QString, expected);

    QCOMPARE(decodeDocument(document, charsetHeader(charset)), expected);
}

void tst_TextDecoding::keepsNulsAndMarksInvalidInput_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("expected");

    // Each NUL must come out as U+0000 in the middle of the text, never end it.
    QTest::newRow("NUL in UTF-8") << bytes("a\0b") << QByteArray() << QStringLiteral("a\0b");
    QTest::newRow("NUL in windows-1252")
        << bytes("\x93\0\x94") << QByteArray() << QStringLiteral("“\0”");
    QTest::newRow("NUL in Shift_JIS")
        << bytes("\x82\xa0\0\x82\xa2") << charsetHeader("shift_jis") << QStringLiteral("あ\0い");
    QTest::newRow("NUL in UTF-16LE")
        << bytes("\xff\xfex\0\0\0y\0") << QByteArray() << QStringLiteral("x\0y");

    // 0xFF gives one U+FFFD; the three-byte sequence after y gives three, one per byte.
    QTest::newRow("invalid declared UTF-8")
        << bytes("x\xffy\xed\xa0\x80z") << charsetHeader("utf-8")
        << QStringLiteral("x\uFFFDy\uFFFD\uFFFD\uFFFDz");
    // A sequence cut off at the end gives one U+FFFD.
    QTest::newRow("declared UTF-8 cut short")
        << bytes("ab\xc3") << charsetHeader("utf-8") << QStringLiteral("ab\uFFFD");
    QTest::newRow("invalid Shift_JIS byte")
        << bytes("x\xffy") << charsetHeader("shift_jis") << QStringLiteral("x\uFFFDy");
    // A lead byte followed by an ASCII byte gives U+FFFD, and the ASCII byte is then read on its
    // own.
    QTest::newRow("Shift_JIS lead byte before a space")
        << bytes("\x82 a") << charsetHeader("shift_jis") << QStringLiteral("\uFFFD a");
    QTest::newRow("Shift_JIS cut short")
        << bytes("a\x82") << charsetHeader("shift_jis") << QStringLiteral("a\uFFFD");
    QTest::newRow("EUC-JP lead byte before ASCII")
        << bytes("\xa4z") << charsetHeader("euc-jp") << QStringLiteral("\uFFFDz");
    QTest::newRow("EUC-KR cut short")
        << bytes("a\xc7") << charsetHeader("euc-kr") << QStringLiteral("a\uFFFD");
    QTest::newRow("invalid Big5 byte")
        << bytes("x\xffy") << charsetHeader("big5") << QStringLiteral("x\uFFFDy");
    QTest::newRow("gb18030 lead byte before ASCII")
        << bytes("\x81<") << charsetHeader("gb18030") << QStringLiteral("\uFFFD<");
    // GBK decodes 0x80 alone as the euro sign; 0xFF gives U+FFFD.
    QTest::newRow("GBK 0x80 is the euro sign, 0xFF invalid")
        << bytes("\x80\xff") << charsetHeader("gbk") << QStringLiteral("€\uFFFD");
    QTest::newRow("gb18030 cut short in a four-byte sequence")
        << bytes("a\x81\x30\x81") << charsetHeader("gb18030") << QStringLiteral("a\uFFFD");
    // A four-byte sequence broken at its third byte gives one U+FFFD, and the second byte is read
    // again, here as "0".
    QTest::newRow("gb18030 four-byte sequence broken after two bytes")
        << bytes("\x81\x30z") << charsetHeader("gb18030") << QStringLiteral("\uFFFD0z");
    // Broken at its fourth byte, the sequence again gives U+FFFD and "0", and the last two bytes
    // pair up as one two-byte character.
    QTest::newRow("gb18030 four-byte sequence broken at its last byte")
        << bytes("\x81\x30\x81\x41") << charsetHeader("gb18030") << QStringLiteral("\uFFFD0丄");
    // A four-byte sequence beyond the ranges that map into the BMP gives U+FFFD.
    QTest::newRow("gb18030 four-byte sequence past the BMP's runs")
        << bytes("\x84\x31\xa5\x30") << charsetHeader("gb18030") << QStringLiteral("\uFFFD");
    QTest::newRow("gb18030 four-byte sequence 8135F437")
        << bytes("\x81\x35\xf4\x37") << charsetHeader("gb18030") << QStringLiteral("\uE7C7");
    QTest::newRow("Big5 lead byte before ASCII")
        << bytes("\xa4<") << charsetHeader("big5") << QStringLiteral("\uFFFD<");
    QTest::newRow("Big5 cut short")
        << bytes("a\xa4") << charsetHeader("big5") << QStringLiteral("a\uFFFD");
    // Each of these Big5 pairs decodes to two code points, a letter and a combining mark.
    QTest::newRow("Big5 letters with a combining mark")
        << bytes("\x88\x62\x88\x64\x88\xa3\x88\xa5") << charsetHeader("big5")
        << QStringLiteral("\u00CA\u0304\u00CA\u030C\u00EA\u0304\u00EA\u030C");
    // A Big5 pair can decode to a character outside the BMP, which takes two UTF-16 units.
    QTest::newRow("Big5 beyond the BMP")
        << bytes("\xfe\xfd") << charsetHeader("big5") << QStringLiteral("\U0002910D");
    // A byte that windows-1253 leaves unassigned gives U+FFFD.
    QTest::newRow("unassigned windows-1253 byte")
        << bytes("x\xd2y") << charsetHeader("windows-1253") << QStringLiteral("x\uFFFDy");
    // A cut-off escape gives U+FFFD for the ESC, and the "$" after it comes out as itself.
    QTest::newRow("ISO-2022-JP cut short in an escape")
        << bytes("a\x1b$") << charsetHeader("iso-2022-jp") << QStringLiteral("a\uFFFD$");

    // 0x1A, 0x1C and 0x7F pass through unchanged, even next to invalid bytes; the final lone lead
    // byte gives U+FFFD.
    QTest::newRow("control characters in Shift_JIS, around invalid bytes")
        << bytes("\x1a\xff\x1a\x1a\x1c\x7f\x82") << charsetHeader("shift_jis")
        << QStringLiteral("\x1a\uFFFD\x1a\x1a\x1c\x7f\uFFFD");
    QTest::newRow("Shift_JIS lead byte before DEL")
        << bytes("\x82\x7f") << charsetHeader("shift_jis") << QStringLiteral("\uFFFD\x7f");
    QTest::newRow("control characters in IBM866")
        << bytes("\x1a\x1c\x7f") << charsetHeader("ibm866") << QStringLiteral("\x1a\x1c\x7f");
    QTest::newRow("control characters in EUC-JP, around invalid bytes")
        << bytes("\x1a\xff\x1a\x1c\x7f") << charsetHeader("euc-jp")
        << QStringLiteral("\x1a\uFFFD\x1a\x1c\x7f");

    // A final odd byte gives one U+FFFD.
    QTest::newRow("UTF-16LE cut short")
        << bytes("\xff\xfex\0y") << QByteArray() << QStringLiteral("x\uFFFD");
    // A lone high surrogate and a lone low surrogate each give U+FFFD.
    QTest::newRow("UTF-16LE lone surrogates")
        << bytes("\xff\xfe\x00\xd8x\0\x00\xdc") << QByteArray() << QStringLiteral("\uFFFDx\uFFFD");
    QTest::newRow("UTF-16BE surrogate pair")
        << bytes("\xfe\xff\xd8\x3d\xde\x00") << QByteArray() << QStringLiteral("😀");

    // 20000 copies of 7 bytes make 140000 bytes, so every NUL and every U+FFFD must survive
    // through a document far larger than any other row.
    QByteArray longDocument;
    QString longText;
    for (int i = 0; i < 20000; ++i) {
        longDocument += bytes("\x82\xa0\0\xff\x1a\x7fz");
        longText += QStringLiteral("あ\0\uFFFD\x1a\x7fz");
    }
    QTest::newRow("long Shift_JIS document full of NULs and invalid bytes")
        << longDocument << charsetHeader("shift_jis") << longText;
}

void tst_TextDecoding::keepsNulsAndMarksInvalidInput()
{
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, expected);

    QCOMPARE(decodeDocument(document, contentType), expected);
}

// Builds a main with a core application object and no GUI.
QTEST_GUILESS_MAIN(tst_TextDecoding)
#include "tst_text_decoding.moc"
