#include "platform/text/encoding_labels.h"
#include "platform/text/text_decoding.h"

#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Pointer to code point, as in the Encoding Standard's index-NAME.txt kept beside the tests.
std::map<int, char32_t> readIndex(const QString &name)
{
    QFile file(QStringLiteral(QUIBBET_ENCODING_DATA "/index-%1.txt").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    std::map<int, char32_t> index;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        index[fields.at(0).trimmed().toInt()] = fields.at(1).mid(2).toUInt(nullptr, 16);
    }
    return index;
}

QString hex(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex().toUpper());
}

QString codePoints(const QString &text)
{
    QStringList points;
    for (char32_t c : text.toUcs4())
        points << u"U+%1"_s.arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    return points.join(u' ');
}

// Decodes each sequence on its own, as a document declared in the given encoding, and lists every
// one whose text differs from what the index says.
QStringList differences(const QByteArray &label, const QList<std::pair<QByteArray, QString>> &cases)
{
    QStringList found;
    for (const auto &[sequence, expected] : cases) {
        const QString text = decodeDocument(sequence, "text/html; charset=" + label);
        if (text != expected)
            found << u"%1 %2: %3, not %4"_s.arg(QString::fromLatin1(label), hex(sequence),
                                                codePoints(text), codePoints(expected));
    }
    return found;
}

// A pointer with no code point is an error; an ASCII byte that broke the sequence is read again.
QString expectedText(const std::map<int, char32_t> &index, int pointer, char trail)
{
    const auto entry = index.find(pointer);
    if (entry != index.end())
        return QString::fromUcs4(&entry->second, 1);
    QString text(QChar::ReplacementCharacter);
    if (uchar(trail) < 0x80)
        text += QLatin1Char(trail);
    return text;
}

} // namespace

class tst_EncodingIndexes : public QObject {
    Q_OBJECT

private slots:
    void singleByte_data();
    void singleByte();
    void gb18030_data();
    void gb18030();
    void gb18030FourBytes();
    void big5();
    void japanese_data();
    void japanese();
    void shiftJis();
    void eucKr();
    void labels();
};

void tst_EncodingIndexes::singleByte_data()
{
    QTest::addColumn<QString>("indexName");
    QTest::addColumn<QStringList>("labels");

    QFile file(QStringLiteral(QUIBBET_ENCODING_DATA "/encodings.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    for (const QJsonValue &group : QJsonDocument::fromJson(file.readAll()).array()) {
        if (group[u"heading"_s].toString() != u"Legacy single-byte encodings"_s)
            continue;
        for (const QJsonValue &encoding : group[u"encodings"_s].toArray()) {
            const QString name = encoding[u"name"_s].toString();
            QStringList labels;
            for (const QJsonValue &label : encoding[u"labels"_s].toArray())
                labels << label.toString();
            // Logical Hebrew is ISO-8859-8 in another display order.
            const QString indexName = name == u"ISO-8859-8-I"_s ? u"iso-8859-8"_s : name.toLower();
            QTest::newRow(qPrintable(name)) << indexName << labels;
        }
    }
}

// Every byte under every label of the encoding, an empty index entry being U+FFFD.
void tst_EncodingIndexes::singleByte()
{
    QFETCH(QString, indexName);
    QFETCH(QStringList, labels);

    const std::map<int, char32_t> index = readIndex(indexName);
    QList<std::pair<QByteArray, QString>> cases;
    for (int byte = 0; byte < 0x100; ++byte) {
        cases.append({QByteArray(1, char(byte)), byte < 0x80
                                                     ? QString(QChar(byte))
                                                     : expectedText(index, byte - 0x80, '\x80')});
    }
    for (const QString &label : labels) {
        const QStringList found = differences(label.toLatin1(), cases);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
}

void tst_EncodingIndexes::gb18030_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::newRow("gb18030") << QByteArray("gb18030");
    QTest::newRow("GBK, read as gb18030") << QByteArray("gbk");
}

// Every two-byte sequence: lead 0x81-0xFE, trail 0x40-0x7E or 0x80-0xFE.
void tst_EncodingIndexes::gb18030()
{
    QFETCH(QByteArray, label);

    const std::map<int, char32_t> index = readIndex(u"gb18030"_s);
    QList<std::pair<QByteArray, QString>> cases;
    for (int pointer = 0; pointer < 126 * 190; ++pointer) {
        const int trail = pointer % 190;
        const char bytes[] = {char(pointer / 190 + 0x81),
                              char(trail + (trail < 0x3f ? 0x40 : 0x41))};
        cases.append({QByteArray(bytes, 2), expectedText(index, pointer, bytes[1])});
    }
    const QStringList found = differences(label, cases);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

// The first and the last four-byte sequence of each run of consecutive code points.
void tst_EncodingIndexes::gb18030FourBytes()
{
    const std::map<int, char32_t> ranges = readIndex(u"gb18030-ranges"_s);
    const auto sequence = [](int pointer) {
        const char bytes[] = {char(pointer / 12600 + 0x81), char(pointer / 1260 % 10 + 0x30),
                              char(pointer / 10 % 126 + 0x81), char(pointer % 10 + 0x30)};
        return QByteArray(bytes, 4);
    };
    QList<std::pair<QByteArray, QString>> cases;
    for (auto range = ranges.begin(); range != ranges.end(); ++range) {
        // A run ends where the next begins, the last before 189000 at the end of the BMP, and
        // the one from 189000 at the end of Unicode.
        const auto next = std::next(range);
        const int end = next == ranges.end()    ? 1237576
                        : next->first == 189000 ? 39420
                                                : next->first;
        const char32_t last = range->second + char32_t(end - 1 - range->first);
        cases.append({sequence(range->first), QString::fromUcs4(&range->second, 1)});
        cases.append({sequence(end - 1), QString::fromUcs4(&last, 1)});
    }
    for (int pointer : {39420, 188999, 1237576})
        cases.append({sequence(pointer), QString(QChar::ReplacementCharacter)});
    const QStringList found = differences("gb18030", cases);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

// Every two-byte sequence: lead 0x81-0xFE, trail 0x40-0x7E or 0xA1-0xFE.
void tst_EncodingIndexes::big5()
{
    const std::map<int, char32_t> index = readIndex(u"big5"_s);
    // Letters with a combining mark, which the index can't hold.
    const std::map<int, QString> pairs = {{1133, u"\u00CA\u0304"_s},
                                          {1135, u"\u00CA\u030C"_s},
                                          {1164, u"\u00EA\u0304"_s},
                                          {1166, u"\u00EA\u030C"_s}};
    QList<std::pair<QByteArray, QString>> cases;
    for (int pointer = 0; pointer < 126 * 157; ++pointer) {
        const int trail = pointer % 157;
        const char bytes[] = {char(pointer / 157 + 0x81),
                              char(trail + (trail < 0x3f ? 0x40 : 0x62))};
        const auto pair = pairs.find(pointer);
        cases.append({QByteArray(bytes, 2),
                      pair != pairs.end() ? pair->second : expectedText(index, pointer, bytes[1])});
    }
    const QStringList found = differences("big5", cases);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

void tst_EncodingIndexes::japanese_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QString>("indexName");
    QTest::addColumn<QByteArray>("prefix"); // what comes before each two-byte sequence
    QTest::addColumn<int>("firstByte");     // of both bytes, where pointer 0 lies
    QTest::addColumn<QByteArray>("suffix");

    QTest::newRow("EUC-JP, jis0208")
        << QByteArray("euc-jp") << u"jis0208"_s << QByteArray() << 0xa1 << QByteArray();
    QTest::newRow("EUC-JP, jis0212 after 0x8F")
        << QByteArray("euc-jp") << u"jis0212"_s << QByteArray("\x8f") << 0xa1 << QByteArray();
    QTest::newRow("ISO-2022-JP, jis0208 after ESC $ B")
        << QByteArray("iso-2022-jp") << u"jis0208"_s << QByteArray("\x1b$B") << 0x21
        << QByteArray("\x1b(B");
}

// Every sequence of two bytes from 94 by 94, a pointer the index lacks being U+FFFD.
void tst_EncodingIndexes::japanese()
{
    QFETCH(QByteArray, label);
    QFETCH(QString, indexName);
    QFETCH(QByteArray, prefix);
    QFETCH(int, firstByte);
    QFETCH(QByteArray, suffix);

    const std::map<int, char32_t> index = readIndex(indexName);
    QList<std::pair<QByteArray, QString>> cases;
    for (int pointer = 0; pointer < 94 * 94; ++pointer) {
        const char bytes[] = {char(pointer / 94 + firstByte), char(pointer % 94 + firstByte)};
        cases.append(
            {prefix + QByteArray(bytes, 2) + suffix, expectedText(index, pointer, '\x80')});
    }
    const QStringList found = differences(label, cases);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

// Every two-byte sequence: lead 0x81-0x9F or 0xE0-0xFC, trail 0x40-0x7E or 0x80-0xFC. The
// rows jis0208 leaves for user-defined characters are the Private Use Area.
void tst_EncodingIndexes::shiftJis()
{
    const std::map<int, char32_t> index = readIndex(u"jis0208"_s);
    QList<std::pair<QByteArray, QString>> cases;
    for (int pointer = 0; pointer < 60 * 188; ++pointer) {
        const int lead = pointer / 188;
        const int trail = pointer % 188;
        const char bytes[] = {char(lead + (lead < 0x1f ? 0x81 : 0xc1)),
                              char(trail + (trail < 0x3f ? 0x40 : 0x41))};
        QString expected = expectedText(index, pointer, bytes[1]);
        if (pointer >= 8836 && pointer <= 10715)
            expected = QChar(0xe000 - 8836 + pointer);
        cases.append({QByteArray(bytes, 2), expected});
    }
    const QStringList found = differences("shift_jis", cases);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

// Every two-byte sequence: lead 0x81-0xFE, trail 0x41-0xFE.
void tst_EncodingIndexes::eucKr()
{
    const std::map<int, char32_t> index = readIndex(u"euc-kr"_s);
    QList<std::pair<QByteArray, QString>> cases;
    for (int pointer = 0; pointer < 126 * 190; ++pointer) {
        const char bytes[] = {char(pointer / 190 + 0x81), char(pointer % 190 + 0x41)};
        cases.append({QByteArray(bytes, 2), expectedText(index, pointer, bytes[1])});
    }
    const QStringList found = differences("euc-kr", cases);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

// Every label of every encoding names that encoding.
void tst_EncodingIndexes::labels()
{
    QFile file(QStringLiteral(QUIBBET_ENCODING_DATA "/encodings.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList found;
    for (const QJsonValue &group : QJsonDocument::fromJson(file.readAll()).array()) {
        for (const QJsonValue &encoding : group[u"encodings"_s].toArray()) {
            const QString name = encoding[u"name"_s].toString();
            for (const QJsonValue &label : encoding[u"labels"_s].toArray()) {
                const TextEncoding *named = encodingForLabel(label.toString().toLatin1());
                if (!named || QLatin1String(named->name) != name)
                    found << u"%1: %2"_s.arg(label.toString(),
                                             named ? QLatin1String(named->name) : "nothing"_L1);
            }
        }
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

QTEST_GUILESS_MAIN(tst_EncodingIndexes)
#include "tst_encoding_indexes.moc"
