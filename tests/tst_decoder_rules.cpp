/*
 * Checks decodeDocument one rule per table row. Each row names its charset in a text/plain content
 * type, and the whole decoded string is compared with the expected one. The data function fills
 * three columns through a small row lambda, and the test function fetches each row and makes a
 * single comparison, so a failure is told apart only by its row's name. Every byte string goes
 * through bytes(), which keeps each byte up to the literal's terminator.
 */
#include "platform/text/text_decoding.h"

#include <QtTest>

namespace {

// Keeps embedded NUL bytes, which QByteArray's const char * constructor would stop at.
template <std::size_t N> QByteArray bytes(const char (&literal)[N])
{
    // N counts the terminator the compiler adds, so N - 1 is the literal's own length: for
    // bytes("a\\~\0") N is 5, and four bytes are kept, the last of them a NUL.
    return QByteArray(literal, N - 1);
}

} // namespace

// The decoders of the Japanese encodings and EUC-KR, rule by rule of the Encoding Standard's
// decoders: which bytes make a character, which make an error (one U+FFFD), which of a broken
// sequence's bytes are read again, and what the end of the document does to a sequence.
class tst_DecoderRules : public QObject {
    Q_OBJECT

private slots:
    // Each row holds a charset label as a content type would carry it, the document's raw bytes,
    // and the exact string expected, with one U+FFFD for each error.
    void followsTheStandard_data();
    // Decodes one row's document and compares it with that row's string.
    void followsTheStandard();
};

void tst_DecoderRules::followsTheStandard_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("expected");

    // Wraps QTest::newRow so a charset can be given as a plain C string; the order of the stream
    // must match the three columns added above.
    const auto row = [](const char *name, const char *charset, const QByteArray &document,
                        const QString &expected) {
        QTest::newRow(name) << QByteArray(charset) << document << expected;
    };

    // The trailing NUL shows that 0x00 decodes to U+0000 and does not end the text.
    row("EUC-JP: ASCII is itself", "euc-jp", bytes("a\\~\0"), QStringLiteral("a\\~\0"));
    row("EUC-JP: bytes that start nothing", "euc-jp", bytes("\x80\xa0\xff"),
        QStringLiteral("\uFFFD\uFFFD\uFFFD"));
    row("EUC-JP: jis0208", "euc-jp", bytes("\xb0\xa1"), QStringLiteral("亜"));
    row("EUC-JP: jis0208 pointer the index lacks", "euc-jp", bytes("\xa9\xa1z"),
        QStringLiteral("\uFFFDz"));
    // A lead byte followed by ASCII gives one error, and the ASCII byte is then decoded on its
    // own, so the '<' survives.
    row("EUC-JP: lead byte, then ASCII read again", "euc-jp", bytes("\xb0<"),
        QStringLiteral("\uFFFD<"));
    // A trail byte past 0x7F is instead used up by the error: 0x80 disappears, and only the z
    // follows the U+FFFD.
    row("EUC-JP: lead byte, then a byte past 0x7F that ends the sequence", "euc-jp",
        bytes("\xb0\x80z"), QStringLiteral("\uFFFDz"));
    row("EUC-JP: 0x8E, then half-width katakana", "euc-jp", bytes("\x8e\xa1\x8e\xdf"),
        QStringLiteral("｡ﾟ"));
    row("EUC-JP: 0x8E, then a byte past the katakana", "euc-jp", bytes("\x8e\xe0z"),
        QStringLiteral("\uFFFDz"));
    row("EUC-JP: 0x8E, then ASCII read again", "euc-jp", bytes("\x8e<"), QStringLiteral("\uFFFD<"));
    row("EUC-JP: 0x8F, then jis0212", "euc-jp", bytes("\x8f\xb0\xa1"), QStringLiteral("丂"));
    // ICU reads these 21 as Roman numerals and a symbol; the standard's index has none.
    row("EUC-JP: 0x8F, then a jis0212 pointer the index lacks", "euc-jp",
        bytes("\x8f\xf3\xa1\x8f\xf3\xb7z"), QStringLiteral("\uFFFD\uFFFDz"));
    row("EUC-JP: 0x8F, then ASCII read again", "euc-jp", bytes("\x8f<"), QStringLiteral("\uFFFD<"));
    // The single error covers both 0x8F and the lead byte; only the '<' is read again.
    row("EUC-JP: 0x8F and a lead byte, then ASCII read again", "euc-jp", bytes("\x8f\xb0<"),
        QStringLiteral("\uFFFD<"));
    // At the end of the input, a lead byte still waiting gives one U+FFFD after the text already
    // decoded.
    row("EUC-JP: cut short after a lead byte", "euc-jp", bytes("a\xb0"), QStringLiteral("a\uFFFD"));
    row("EUC-JP: cut short after 0x8F and a lead byte", "euc-jp", bytes("a\x8f\xb0"),
        QStringLiteral("a\uFFFD"));

    // Unlike EUC-JP, 0x80 here becomes U+0080, and backslash and tilde stay as they are.
    row("Shift_JIS: ASCII and 0x80 are themselves", "shift_jis", bytes("\\~\x80"),
        QStringLiteral("\\~\u0080"));
    row("Shift_JIS: half-width katakana", "shift_jis", bytes("\xa1\xdf"), QStringLiteral("｡ﾟ"));
    row("Shift_JIS: bytes that start nothing", "shift_jis", bytes("\xa0\xfd\xfe\xff"),
        QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD"));
    row("Shift_JIS: jis0208 from both lead ranges", "shift_jis", bytes("\x88\x9f\xe0\x40"),
        QStringLiteral("亜漾"));
    row("Shift_JIS: IBM extensions", "shift_jis", bytes("\xfa\x40"), QStringLiteral("ⅰ"));
    // The first and last codes of the user-defined rows, 0xF040 and 0xF9FC, give the two ends of
    // the range they map to, U+E000 and U+E757.
    row("Shift_JIS: user-defined rows are the Private Use Area", "shift_jis",
        bytes("\xf0\x40\xf9\xfc"), QStringLiteral("\uE000\uE757"));
    // 0x85 0x40 has the form of a character but no entry in the index; because its trail 0x40 is
    // ASCII, it is read again as '@'.
    row("Shift_JIS: pointer the index lacks, its ASCII trail read again", "shift_jis",
        bytes("\x85\x40"), QStringLiteral("\uFFFD@"));
    row("Shift_JIS: pointer the index lacks, its trail past 0x7F taken", "shift_jis",
        bytes("\x85\x80z"), QStringLiteral("\uFFFDz"));
    row("Shift_JIS: trail outside the ranges, ASCII read again", "shift_jis", bytes("\x88\x3f"),
        QStringLiteral("\uFFFD?"));
    row("Shift_JIS: trail outside the ranges, past 0x7F", "shift_jis", bytes("\x88\xfdz"),
        QStringLiteral("\uFFFDz"));
    row("Shift_JIS: cut short", "shift_jis", bytes("a\xe0"), QStringLiteral("a\uFFFD"));

    row("EUC-KR: bytes that start nothing", "euc-kr", bytes("\x80\xff"),
        QStringLiteral("\uFFFD\uFFFD"));
    // 0x81 0x41 lies below the KS X 1001 lead bytes, in the extension that the same index also
    // covers.
    row("EUC-KR: KS X 1001 and the extension below it", "euc-kr", bytes("\xb0\xa1\x81\x41"),
        QStringLiteral("가갂"));
    // Both pointers in this document lack a character, and each of their ASCII trails comes back
    // after its U+FFFD.
    row("EUC-KR: pointer the index lacks, its ASCII trail read again", "euc-kr",
        bytes("\xc7\x41\x81\x5b"), QStringLiteral("\uFFFDA\uFFFD["));
    row("EUC-KR: pointer the index lacks, its trail past 0x7F taken", "euc-kr", bytes("\xc9\xa1z"),
        QStringLiteral("\uFFFDz"));
    // Whether a bad trail is read again depends on whether it is ASCII: 0x30 comes back here,
    // while 0xFF in the next row is used up.
    row("EUC-KR: trail below 0x41, read again", "euc-kr", bytes("\xb0\x30"),
        QStringLiteral("\uFFFD0"));
    row("EUC-KR: trail 0xFF taken", "euc-kr", bytes("\xb0\xffz"), QStringLiteral("\uFFFDz"));
    row("EUC-KR: cut short", "euc-kr", bytes("a\xb0"), QStringLiteral("a\uFFFD"));

    // One label serves all the ISO-2022-JP rows, whose decoder keeps a state that escapes switch.
    const char *jis = "iso-2022-jp";
    row("ISO-2022-JP: ASCII, where SO, SI and bytes past 0x7F are errors", jis,
        bytes("a\x0e\x0f\x80\0"), QStringLiteral("a\uFFFD\uFFFD\uFFFD\0"));
    row("ISO-2022-JP: escape to ASCII first thing is no error", jis, bytes("\x1b(Bz"),
        QStringLiteral("z"));
    row("ISO-2022-JP: Roman, where backslash and tilde differ", jis, bytes("\x1b(J\\~a"),
        QStringLiteral("¥‾a"));
    row("ISO-2022-JP: Roman, bytes past 0x7F", jis, bytes("\x1b(J\x80"), QStringLiteral("\uFFFD"));
    row("ISO-2022-JP: katakana, 0x21-0x5F only", jis, bytes("\x1b(I\x21\x5f\x60"),
        QStringLiteral("｡ﾟ\uFFFD"));
    row("ISO-2022-JP: jis0208 by ESC $ B and ESC $ @", jis, bytes("\x1b$B\x30\x21\x1b$@\x30\x22"),
        QStringLiteral("亜唖"));
    // The line feed is an error, but the state stays as it was, so the pair after it still
    // decodes.
    row("ISO-2022-JP: lead byte state, a line feed is an error", jis, bytes("\x1b$B\n\x30\x21"),
        QStringLiteral("\uFFFD亜"));
    row("ISO-2022-JP: trail outside 0x21-0x7E is taken", jis, bytes("\x1b$B\x30\n\x30\x21"),
        QStringLiteral("\uFFFD亜"));
    row("ISO-2022-JP: pointer the index lacks", jis, bytes("\x1b$B\x29\x21"),
        QStringLiteral("\uFFFD"));
    row("ISO-2022-JP: escape in place of a trail byte", jis, bytes("\x1b$B\x30\x1b(Bz"),
        QStringLiteral("\uFFFDz"));
    // Two escapes with no text between them give one error, although each escape is valid.
    row("ISO-2022-JP: two escapes in a row", jis, bytes("\x1b$B\x1b(Bz"),
        QStringLiteral("\uFFFDz"));
    row("ISO-2022-JP: escape after text is no error", jis, bytes("a\x1b(Jb\x1b(Bc"),
        QStringLiteral("abc"));
    row("ISO-2022-JP: ESC before a byte that starts no escape", jis, bytes("\x1bz"),
        QStringLiteral("\uFFFDz"));
    // ESC $ A is no escape the decoder knows, so only the ESC is the error, and '$' and 'A' are
    // read again as ASCII.
    row("ISO-2022-JP: unknown escape, read again in the state before", jis, bytes("\x1b$Az"),
        QStringLiteral("\uFFFD$Az"));
    // The same bytes are read again in the jis0208 state, where '$' and 'Z' together form one
    // character.
    row("ISO-2022-JP: unknown escape, read again as a character", jis, bytes("\x1b$B\x1b$Z"),
        QStringLiteral("\uFFFDぺ"));
    row("ISO-2022-JP: cut short after ESC", jis, bytes("a\x1b"), QStringLiteral("a\uFFFD"));
    // The unfinished escape gives one error; its '$', read again as a lead byte, then meets the
    // end of the input and gives a second.
    row("ISO-2022-JP: cut short in an escape, its byte read again", jis, bytes("\x1b$B\x1b$"),
        QStringLiteral("\uFFFD\uFFFD"));
    row("ISO-2022-JP: cut short after a lead byte", jis, bytes("\x1b$B\x30"),
        QStringLiteral("\uFFFD"));
    // Unlike the EUC and Shift_JIS decoders, ending while the jis0208 state is active adds
    // nothing.
    row("ISO-2022-JP: the end in the lead byte state is no error", jis, bytes("\x1b$B\x30\x21"),
        QStringLiteral("亜"));
}

void tst_DecoderRules::followsTheStandard()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, document);
    QFETCH(QString, expected);

    // The charset reaches the decoder only as the content type's parameter, so every row also
    // depends on the label being recognised there.
    QCOMPARE(decodeDocument(document, "text/plain; charset=" + charset), expected);
}

QTEST_GUILESS_MAIN(tst_DecoderRules)
#include "tst_decoder_rules.moc"
