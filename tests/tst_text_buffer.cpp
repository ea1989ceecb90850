/*
 * Checks TextBuffer against a std::u16string model and splitLines, a naive line splitter. The
 * table rows cover construction and single remove-then-insert edits. Seeded random scripts cover
 * long edit sequences, with moveGapsToward slices between the edits. mismatch is the shared check:
 * it compares the whole text, the line count, each line's start and end, and lineOf for every
 * position, and returns an empty string when all of them agree. Further tests check that text()
 * hands out shared data that later edits leave alone, that a throwing insert keeps the text, and
 * that moveGapsToward reports false while a whole-text copy is held.
 */
#include "platform/note/text_buffer.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

// The note's text buffer against a plain string and a naive split into lines: single edits that
// split and join CR LF pairs, and random edit scripts over mixed line ends, with the gaps'
// slices toward the next edit between them.
class tst_TextBuffer : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void singleEdits_data();
    void singleEdits();
    void randomEdits();
    void wholeTextIsShared_data();
    void wholeTextIsShared();
    void sharedTextsStayAsTheyWere();
    void failedAllocationKeepsTheText();
    void gapsMoveInSlicesOnceTheTextIsLetGo();
};

namespace {

// A line's content as a half-open range: start is its first unit and end is the index of its
// break, or the text's size for the last line, so the break units lie outside.
struct Line {
    qsizetype start;
    qsizetype end;
};

// Every line with its start and its end before the break, found the plain way.
std::vector<Line> splitLines(const std::u16string &text)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    const qsizetype size = qsizetype(text.size());
    // Only LF, CR, U+2028 and U+2029 end a line; every other unit, surrogates included, stays
    // inside it.
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i];
        if (c != u'\n' && c != u'\r' && c != u'\u2028' && c != u'\u2029')
            continue;
        const qsizetype end = i;
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        lines.push_back({start, end});
        start = i + 1;
    }
    // The text after the last break is always a line, so an empty text gives one empty line and a
    // trailing break gives an empty last line.
    lines.push_back({start, size});
    return lines;
}

std::u16string model(const QString &text)
{
    // Copies UTF-16 units one for one, so surrogate pairs and lone surrogates compare unit by
    // unit.
    return std::u16string(text.utf16(), text.utf16() + text.size());
}

// The first difference between the buffer and the model, or nothing. Reads a copy, which leaves
// the gaps where they are.
QString mismatch(const TextBuffer &buffer, const std::u16string &expected)
{
    // The text is compared first, so the line checks below run only when the text already agrees.
    if (model(buffer.text(0, buffer.size())) != expected)
        return u"text"_s;
    const std::vector<Line> lines = splitLines(expected);
    if (buffer.lineCount() != qsizetype(lines.size()))
        return u"%1 lines, expected %2"_s.arg(buffer.lineCount()).arg(lines.size());
    for (qsizetype line = 0; line < qsizetype(lines.size()); ++line) {
        if (buffer.lineStart(line) != lines[line].start || buffer.lineEnd(line) != lines[line].end)
            return u"line %1 is %2-%3, expected %4-%5"_s.arg(line)
                .arg(buffer.lineStart(line))
                .arg(buffer.lineEnd(line))
                .arg(lines[line].start)
                .arg(lines[line].end);
        const qsizetype next = line + 1 < qsizetype(lines.size()) ? lines[line + 1].start
                                                                  : qsizetype(expected.size()) + 1;
        for (qsizetype pos = lines[line].start; pos < next; ++pos) {
            if (buffer.lineOf(pos) != line)
                return u"position %1 on line %2, expected %3"_s.arg(pos)
                    .arg(buffer.lineOf(pos))
                    .arg(line);
        }
    }
    return {};
}

// Each line's text without its break, in order, for comparing with a row's expected list.
QStringList lineTexts(const TextBuffer &buffer)
{
    QStringList texts;
    for (qsizetype line = 0; line < buffer.lineCount(); ++line)
        texts << buffer.text(buffer.lineStart(line), buffer.lineEnd(line) - buffer.lineStart(line));
    return texts;
}

} // namespace

void tst_TextBuffer::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    // Even a null string has one empty line.
    QTest::newRow("empty") << QString() << QStringList{{}};
    QTest::newRow("no break") << u"abc"_s << QStringList{u"abc"_s};
    QTest::newRow("each break once") << u"a\nb\rc\r\nd\u2028e\u2029f"_s
                                     << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s};
    // An LF followed by a CR is not a pair, so the CR ends an empty line of its own.
    QTest::newRow("LF CR is two breaks") << u"a\n\rb"_s << QStringList{u"a"_s, {}, u"b"_s};
    // The first CR stands alone and the next CR pairs with the LF, which gives three empty lines.
    QTest::newRow("CR CR LF") << u"\r\r\n"_s << QStringList{{}, {}, {}};
    QTest::newRow("break at the end") << u"a\r\n"_s << QStringList{u"a"_s, {}};
    QTest::newRow("CR at the end") << u"a\r"_s << QStringList{u"a"_s, {}};
    // NEL, VT and FF are not breaks here, and the two units of the surrogate pair stay on the same
    // line.
    QTest::newRow("other controls and a surrogate pair stay in the line")
        << u"a\t\v\f\u0085\U0001F600b"_s << QStringList{u"a\t\v\f\u0085\U0001F600b"_s};
}

void tst_TextBuffer::lines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    // Checks the line texts and the full position map straight from the constructor, before any
    // edit.
    const TextBuffer buffer(text);
    QCOMPARE(lineTexts(buffer), lines);
    QCOMPARE(mismatch(buffer, model(text)), QString());
}

void tst_TextBuffer::singleEdits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("pos");
    QTest::addColumn<qsizetype>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QStringList>("lines");

    // Inserting at 2 splits the pair into a lone CR and a lone LF, so "x" becomes a line of its
    // own.
    QTest::newRow("insert between CR and LF") << u"a\r\nb"_s << qsizetype(2) << qsizetype(0)
                                              << u"x"_s << QStringList{u"a"_s, u"x"_s, u"b"_s};
    // Removing the x at 2 brings the CR and the LF together into one CR LF break.
    QTest::newRow("remove the character between CR and LF")
        << u"a\rx\nb"_s << qsizetype(2) << qsizetype(1) << QString() << QStringList{u"a"_s, u"b"_s};
    // Removing the four units at 2–5 (x, CR, y, U+2028) leaves "a\r\nb", so three breaks collapse
    // into one pair.
    QTest::newRow("remove the lines between CR and LF")
        << u"a\rx\ry\u2028\nb"_s << qsizetype(2) << qsizetype(4) << QString()
        << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("LF typed after a lone CR")
        << u"a\rb"_s << qsizetype(2) << qsizetype(0) << u"\n"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("CR typed before an LF")
        << u"a\nb"_s << qsizetype(1) << qsizetype(0) << u"\r"_s << QStringList{u"a"_s, u"b"_s};
    // The inserted text's last unit is a CR, and it pairs with the LF that follows it in the
    // buffer.
    QTest::newRow("text ending in CR before an LF")
        << u"a\nb"_s << qsizetype(1) << qsizetype(0) << u"x\r"_s << QStringList{u"ax"_s, u"b"_s};
    // The inserted text's first unit is an LF, and it completes the CR already in the buffer, so
    // "y" joins "b".
    QTest::newRow("text starting with LF after a CR")
        << u"a\rb"_s << qsizetype(2) << qsizetype(0) << u"\ny"_s << QStringList{u"a"_s, u"yb"_s};
    // The LF completes a CR at the very end, so the empty last line stays and no new line appears.
    QTest::newRow("LF typed after a CR at the end")
        << u"a\r"_s << qsizetype(2) << qsizetype(0) << u"\n"_s << QStringList{u"a"_s, {}};
    // Both surrogate units land between CR and LF, which splits the pair into two breaks.
    QTest::newRow("surrogate pair between CR and LF")
        << u"a\r\nb"_s << qsizetype(2) << qsizetype(0) << u"\U0001F600"_s
        << QStringList{u"a"_s, u"\U0001F600"_s, u"b"_s};
    // Removing either half of a CR LF leaves one break, so the line count stays at two.
    QTest::newRow("remove the CR of CR LF")
        << u"a\r\nb"_s << qsizetype(1) << qsizetype(1) << QString() << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("remove the LF of CR LF")
        << u"a\r\nb"_s << qsizetype(2) << qsizetype(1) << QString() << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("remove a whole CR LF")
        << u"a\r\nb"_s << qsizetype(1) << qsizetype(2) << QString() << QStringList{u"ab"_s};
    QTest::newRow("remove the last break")
        << u"a\u2029"_s << qsizetype(1) << qsizetype(1) << QString() << QStringList{u"a"_s};
    QTest::newRow("remove everything")
        << u"a\r\nb\rc\n\u2028"_s << qsizetype(0) << qsizetype(8) << QString() << QStringList{{}};
    QTest::newRow("replace a line's text keeping its CR LF")
        << u"a\nold\r\nb"_s << qsizetype(2) << qsizetype(3) << u"new"_s
        << QStringList{u"a"_s, u"new"_s, u"b"_s};
    QTest::newRow("replace a break by CR LF") << u"a\u2028b"_s << qsizetype(1) << qsizetype(1)
                                              << u"\r\n"_s << QStringList{u"a"_s, u"b"_s};
    // More lines than fit the index's first page of memory.
    const QString thousands = u"x\r\n"_s.repeated(2000);
    // Expands (count, text) runs into a flat list of line texts.
    const auto repeatedLines = [](std::initializer_list<std::pair<int, QString>> runs) {
        QStringList texts;
        for (const auto &[count, text] : runs)
            texts << QList<QString>(count, text);
        return texts;
    };
    QTest::newRow("two thousand lines into two thousand")
        << thousands << qsizetype(3000) << qsizetype(0) << u"y\n"_s.repeated(2000)
        << repeatedLines({{1000, u"x"_s}, {2000, u"y"_s}, {1000, u"x"_s}, {1, {}}});
    QTest::newRow("a thousand lines from between a CR and its LF")
        << thousands << qsizetype(2) << qsizetype(3000) << QString()
        << repeatedLines({{1000, u"x"_s}, {1, {}}});
    // The inserted "x\r\n\ry" gives one CR LF pair and one lone CR, so three lines.
    QTest::newRow("lines into an empty text") << QString() << qsizetype(0) << qsizetype(0)
                                              << u"x\r\n\ry"_s << QStringList{u"x"_s, {}, u"y"_s};
}

void tst_TextBuffer::singleEdits()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, pos);
    QFETCH(qsizetype, removed);
    QFETCH(QString, inserted);
    QFETCH(QStringList, lines);

    TextBuffer buffer(text);
    // The removal runs before the insertion at the same position, matching the QString::replace
    // that builds the model. A row with removed 0 is a plain insert, and one with an empty insert
    // is a plain remove.
    buffer.remove(pos, removed);
    buffer.insert(pos, inserted);
    QCOMPARE(lineTexts(buffer), lines);
    QCOMPARE(mismatch(buffer, model(text.replace(pos, removed, inserted))), QString());
}

namespace {

// Pieces of text, most of them line ends, one a surrogate pair that edits may split.
const std::u16string pieces[] = {u"a",      u"b",      u"\r",         u"\n",  u"\r\n",
                                 u"\u2028", u"\u2029", u"\U0001F600", u"\r\n"};

std::u16string randomText(QRandomGenerator &random, int pieceCount)
{
    std::u16string text;
    for (int i = 0; i < pieceCount; ++i)
        text += pieces[random.bounded(int(std::size(pieces)))];
    return text;
}

// A position, half the time at or next to a line end.
qsizetype randomPosition(QRandomGenerator &random, const std::u16string &text)
{
    // pos ranges over 0..size inclusive, so inserts can land at the very end.
    const qsizetype pos = random.bounded(qsizetype(text.size()) + 1);
    if (random.bounded(2) == 0)
        return pos;
    // Otherwise pos slides to the first CR or LF at or after it and lands just before or just
    // after that unit, which often means inside a pair. With none ahead, pos is kept.
    for (qsizetype p = pos; p < qsizetype(text.size()); ++p) {
        if (text[p] == u'\r' || text[p] == u'\n')
            return p + random.bounded(2);
    }
    return pos;
}

} // namespace

namespace {

// Inserts or removes at a random place, in the buffer and in the model alike.
void randomEdit(QRandomGenerator &random, TextBuffer &buffer, std::u16string &expected)
{
    const qsizetype pos = randomPosition(random, expected);
    // Kind 0 inserts 1–3 pieces and kind 1 inserts 0–59 pieces. Kinds 2 and 3 remove 1–3 units
    // clamped to what follows pos, and kind 4 removes anywhere from nothing up to the whole tail.
    const int kind = random.bounded(5);
    if (kind < 2) {
        // Now and then more than the gap holds.
        const std::u16string text =
            randomText(random, kind == 0 ? random.bounded(1, 4) : random.bounded(60));
        buffer.insert(pos, QStringView(text));
        expected.insert(pos, text);
    } else {
        // room is never negative because pos is at most size; at the end of the text it is 0 and
        // nothing is removed.
        const qsizetype room = qsizetype(expected.size()) - pos;
        const qsizetype count =
            kind == 4 ? random.bounded(room + 1) : std::min<qsizetype>(random.bounded(1, 4), room);
        buffer.remove(pos, count);
        expected.erase(pos, count);
    }
}

// A few slices of the gaps' way to a likely next edit, each of a few bytes as the view's are of
// a few MiB, with the text and lines checked after each; returns the first problem.
QString randomSlices(QRandomGenerator &random, TextBuffer &buffer, const std::u16string &expected)
{
    // The random target may differ from where the next edit lands.
    const qsizetype target = randomPosition(random, expected);
    // The loop runs 0–3 slices.
    for (int slice = random.bounded(4); slice > 0; --slice) {
        // Each slice has a budget of 8–199. Its return value is ignored because only the state
        // between slices is checked.
        buffer.moveGapsToward(target, random.bounded(8, 200));
        const QString problem = mismatch(buffer, expected);
        if (!problem.isEmpty())
            return u"after a slice toward %1: %2"_s.arg(target).arg(problem);
    }
    return {};
}

} // namespace

void tst_TextBuffer::randomEdits()
{
    for (quint32 seed = 1; seed <= 200; ++seed) {
        QRandomGenerator random(seed);
        // The slices draw from their own numbers, so the edits are the same with or without them.
        QRandomGenerator slices(seed + 1000);
        // bounded(80) can draw 0 pieces, so some scripts start from an empty text.
        std::u16string expected = randomText(random, random.bounded(80));
        TextBuffer buffer(QString::fromStdU16String(expected));
        for (int step = 0; step < 60; ++step) {
            randomEdit(random, buffer, expected);
            QString problem = mismatch(buffer, expected);
            if (problem.isEmpty())
                problem = randomSlices(slices, buffer, expected);
            QVERIFY2(problem.isEmpty(),
                     qPrintable(u"seed %1, step %2: %3"_s.arg(seed).arg(step).arg(problem)));
            // The random read at from with count may be empty or reach exactly to the end, which
            // covers text()'s offset and length bounds.
            const qsizetype from = random.bounded(qsizetype(expected.size()) + 1);
            const qsizetype count = random.bounded(qsizetype(expected.size()) - from + 1);
            QCOMPARE(model(buffer.text(from, count)), expected.substr(from, count));
        }
    }
}

void tst_TextBuffer::wholeTextIsShared_data()
{
    QTest::addColumn<qsizetype>("pos");
    QTest::addColumn<qsizetype>("removed");
    QTest::addColumn<QString>("inserted");

    // The text is "one\r\ntwo\nthree" in every row.
    QTest::newRow("as given") << qsizetype(0) << qsizetype(0) << QString();
    // Position 5 is the start of "two", right after the CR LF.
    QTest::newRow("typed into the middle") << qsizetype(5) << qsizetype(0) << u"x"_s;
    QTest::newRow("removed from the start") << qsizetype(0) << qsizetype(2) << QString();
    // The CR at 3 is replaced by 5000 U+2028 units, an insert longer than the gap.
    QTest::newRow("more than the gap holds")
        << qsizetype(3) << qsizetype(1) << u"\u2028"_s.repeated(5000);
    // 14 is the text's whole length, so the buffer ends empty.
    QTest::newRow("everything removed") << qsizetype(0) << qsizetype(14) << QString();
}

void tst_TextBuffer::wholeTextIsShared()
{
    QFETCH(qsizetype, pos);
    QFETCH(qsizetype, removed);
    QFETCH(QString, inserted);

    QString given = u"one\r\ntwo\nthree"_s;
    // The pointer is taken before given is cleared, which leaves the buffer as the data's only
    // holder.
    const QChar *const givenData = given.constData();
    TextBuffer buffer(given);
    given.clear();
    buffer.remove(pos, removed);
    buffer.insert(pos, inserted);

    const QString first = buffer.text();
    const QString second = buffer.text();
    QCOMPARE(first, u"one\r\ntwo\nthree"_s.replace(pos, removed, inserted));
    // Two reads with no edit between them must return the same data, even after an edit.
    QCOMPARE(second.constData(), first.constData());
    // Only the unedited row must still hand back the very block the constructor was given.
    if (removed == 0 && inserted.isEmpty())
        QCOMPARE(first.constData(), givenData);
    QCOMPARE(mismatch(buffer, model(first)), QString());
}

void tst_TextBuffer::sharedTextsStayAsTheyWere()
{
    for (quint32 seed = 1; seed <= 100; ++seed) {
        QRandomGenerator random(seed);
        std::u16string expected = randomText(random, random.bounded(80));
        QRandomGenerator slices(seed + 1000);
        TextBuffer buffer(QString::fromStdU16String(expected));
        // Texts handed out along the way, kept alive while the buffer is edited further.
        std::vector<std::pair<QString, std::u16string>> kept;
        for (int step = 0; step < 40; ++step) {
            randomEdit(random, buffer, expected);
            const QString sliced = randomSlices(slices, buffer, expected);
            QVERIFY2(sliced.isEmpty(),
                     qPrintable(u"seed %1, step %2: %3"_s.arg(seed).arg(step).arg(sliced)));
            // One step in three keeps a new text. Otherwise, one time in four, the oldest kept
            // text is dropped, so several handed-out texts are alive at once.
            if (random.bounded(3) == 0)
                kept.emplace_back(buffer.text(), expected);
            else if (!kept.empty() && random.bounded(4) == 0)
                kept.erase(kept.begin());
            const QString problem = mismatch(buffer, expected);
            QVERIFY2(problem.isEmpty(),
                     qPrintable(u"seed %1, step %2: %3"_s.arg(seed).arg(step).arg(problem)));
            // Each kept text must still equal the model from when it was taken, however many edits
            // and slices came after.
            for (const auto &[text, then] : kept)
                QVERIFY2(model(text) == then,
                         qPrintable(u"seed %1, step %2"_s.arg(seed).arg(step)));
        }
    }
}

void tst_TextBuffer::failedAllocationKeepsTheText()
{
    TextBuffer buffer(u"a\r\nb"_s);
    const QChar one = u'x';
    // A length no allocation can hold; the buffer refuses it before reading it.
    const QStringView huge(&one, std::numeric_limits<qsizetype>::max() / 4);
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, buffer.insert(2, huge));
    // After the throw, both the text and the line index must still match "a\r\nb".
    QCOMPARE(mismatch(buffer, u"a\r\nb"), QString());
}

void tst_TextBuffer::gapsMoveInSlicesOnceTheTextIsLetGo()
{
    // 10000 units in 2000 lines; the gap stands at the end with no room, as after a load.
    std::u16string expected;
    // 2000 lines of 5 units make 10000 units.
    for (int line = 0; line < 2000; ++line)
        expected += u"abc\r\n";
    TextBuffer buffer(QString::fromStdU16String(expected));

    // A save still reading the whole text: its gap waits rather than copy it; the lines move on.
    QString saved = buffer.text();
    // While saved holds the whole text, every slice toward 0 reports false.
    for (int slice = 0; slice < 10; ++slice)
        QVERIFY(!buffer.moveGapsToward(0, 64));
    // text() still returns saved's data, so the slices made no copy.
    QCOMPARE(buffer.text().constData(), saved.constData());
    QCOMPARE(mismatch(buffer, expected), QString());

    // Let go, the gap goes 32 units a slice: no fewer slices than the text's length over that.
    saved.clear();
    // slices counts every call up to and including the first one that reports true.
    int slices = 1;
    while (!buffer.moveGapsToward(0, 64)) {
        ++slices;
        // The bound 10000 / 32 + 2 = 314 makes a gap that never arrives fail instead of looping
        // forever.
        QVERIFY2(slices <= 10000 / 32 + 2, "the gap never arrives");
    }
    // At 32 units per slice, moving through 10000 units takes at least 10000 / 32 = 312 slices.
    QVERIFY2(slices >= 10000 / 32, qPrintable(u"arrived in %1 slices"_s.arg(slices)));
    // Once the gap has arrived, the next call reports true at once.
    QVERIFY(buffer.moveGapsToward(0, 64));
    QCOMPARE(mismatch(buffer, expected), QString());

    // The inserted CR is followed by "a", so it is a lone break: "x" and "abc" become separate
    // lines in the index the gap has just passed over.
    buffer.insert(0, u"x\r");
    expected.insert(0, u"x\r");
    QCOMPARE(mismatch(buffer, expected), QString());
}

// Builds a main that runs the tests with no application object.
QTEST_APPLESS_MAIN(tst_TextBuffer)
#include "tst_text_buffer.moc"
