/*
 * Loads texts into a NoteView through setNoteViewText and checks the exact text that comes back,
 * unit for unit, after scripted edits, copies, reloads and typing, and which text each row shows.
 * Edit scripts are lists of words that perform turns into caret moves, key clicks and standard key
 * sequences. Positions in a script are a row and a column, turned into text offsets by rebuilding
 * NoteRows over the view's current text before each step. Expected texts are built with with(), so
 * each case states exactly which units were inserted or removed.
 */
#include "platform/note/note_rows.h"
#include "platform/note/note_view.h"
#include "platform/note/note_view_text.h"
#include "platform/note/text_buffer.h"
#include "platform/wait/background_wait.h"

#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

// The note box's behaviour, run against the note view: the same edit scripts give the same
// exact texts, line ends and all. Saving adds the final CR LF and writes a lone surrogate as
// U+FFFD; the view's part is to hand over the text as it is.
class tst_NoteViewBehaviour : public QObject {
    Q_OBJECT

private slots:
    void textAfterEdits_data();
    void textAfterEdits();
    void clipboard_data();
    void clipboard();
    void textAsLoaded_data();
    void textAsLoaded();
    void typedLinesEndInCrLf_data();
    void typedLinesEndInCrLf();
    void aLoadStartsAFreshUndoHistory();
    void rows_data();
    void rows();
    void settingsSurviveALoad();
};

namespace {

// Length of one row; a line longer than this is split into rows of L units, so the offsets in the
// data are counted from it.
constexpr int L = int(noteRowLength);

// Letters that never repeat within a few positions, so that a misplaced edit shows.
QString longLine(int length)
{
    QString line(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        line[i] = QChar(u'a' + i % 23);
    return line;
}

// Replaces the whole text of the view; aLoadStartsAFreshUndoHistory relies on a load also clearing
// the undo history.
void load(NoteView &view, const QString &text)
{
    BackgroundWait wait;
    setNoteViewText(view, text, wait);
}

// Where a column of a row is in the view's text. The view's rows: one per line, and one per
// row's length of a longer line.
qsizetype position(const NoteView &view, int row, int column)
{
    // The rows are rebuilt from the current text on every call, so a position taken after earlier
    // steps reflects their edits. For example, row 2 column 0 of "<p>\n" followed by a long line
    // is offset 4 + L.
    const TextBuffer buffer(view.text());
    NoteRows rows;
    rows.reset(buffer);
    return rows.row(buffer, row).start + column;
}

// One step of an edit script: "at ROW COLUMN", "select ROW COLUMN ROW COLUMN", "type TEXT",
// "Backspace", "Delete", "Return", "undo", "redo", "cut", "copy", "paste", "select all".
void perform(NoteView &view, const QString &step)
{
    // Words are split on single spaces, so "type" takes only the second word, and typed text in a
    // script holds no spaces.
    const QStringList words = step.split(u' ');
    // at(n) reads a row from word n and a column from word n + 1, so "select 1 5 2 3" runs from
    // row 1 column 5 to row 2 column 3.
    const auto at = [&view, &words](int word) {
        return position(view, words.at(word).toInt(), words.at(word + 1).toInt());
    };
    if (words.first() == u"at") {
        // Anchor and caret at the same offset: the caret moves with nothing selected.
        view.setSelection(at(1), at(1));
    } else if (words.first() == u"select" && words.size() == 5) {
        view.setSelection(at(1), at(3));
    } else if (words.first() == u"type") {
        QTest::keyClicks(&view, words.at(1));
    } else if (step == u"Backspace") {
        QTest::keyClick(&view, Qt::Key_Backspace);
    } else if (step == u"Delete") {
        QTest::keyClick(&view, Qt::Key_Delete);
    } else if (step == u"Return") {
        QTest::keyClick(&view, Qt::Key_Return);
    } else {
        // Any other step must name one of these sequences; an unknown step fails the test with the
        // step's own text as the message.
        const QHash<QString, QKeySequence::StandardKey> keys{
            {u"undo"_s, QKeySequence::Undo},   {u"redo"_s, QKeySequence::Redo},
            {u"cut"_s, QKeySequence::Cut},     {u"copy"_s, QKeySequence::Copy},
            {u"paste"_s, QKeySequence::Paste}, {u"select all"_s, QKeySequence::SelectAll}};
        QVERIFY2(keys.contains(step), qPrintable(step));
        QTest::keySequence(&view, keys.value(step));
    }
}

void performAll(NoteView &view, const QStringList &steps)
{
    for (const QString &step : steps)
        perform(view, step);
}

// The text is taken by value, so replace changes only the copy; for example, with(u"abc"_s, 1, 1,
// u"XY"_s) gives "aXYc".
QString with(QString text, qsizetype at, qsizetype removed, const QString &inserted = {})
{
    return text.replace(at, removed, inserted);
}

} // namespace

void tst_NoteViewBehaviour::textAfterEdits_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");

    // Rows: "<p>", then the long line in rows 1 to 3 (L, L and 100 characters), "end".
    const QString line = longLine(2 * L + 100);
    // "<p>\n" is four units, so the long line starts at offset 4 and row 3 holds its last 100
    // units.
    const QString page = "<p>\n"_L1 + line + "\r\nend"_L1;
    const int boundary = 4 + L; // where row 2 starts in the text

    QTest::newRow("unedited") << page << QStringList() << page;
    // Column L of row 1 and column 0 of row 2 are the same offset, boundary, so both ways of
    // placing the caret must insert there.
    QTest::newRow("typed at the end of a row")
        << page << QStringList{u"at 1 %1"_s.arg(L), u"type Z"_s} << with(page, boundary, 0, u"Z"_s);
    QTest::newRow("typed at the start of the next row")
        << page << QStringList{u"at 2 0"_s, u"type Z"_s} << with(page, boundary, 0, u"Z"_s);
    QTest::newRow("typed just before a boundary")
        << page << QStringList{u"at 1 %1"_s.arg(L - 1), u"type Z"_s}
        << with(page, boundary - 1, 0, u"Z"_s);
    QTest::newRow("typed just after a boundary")
        << page << QStringList{u"at 2 1"_s, u"type Z"_s} << with(page, boundary + 1, 0, u"Z"_s);
    // Backspace at the start of row 2 removes the last unit of row 1, at boundary - 1; a row
    // boundary is no line end to join.
    QTest::newRow("Backspace at a boundary")
        << page << QStringList{u"at 2 0"_s, u"Backspace"_s} << with(page, boundary - 1, 1);
    QTest::newRow("Delete at a boundary")
        << page << QStringList{u"at 1 %1"_s.arg(L), u"Delete"_s} << with(page, boundary, 1);
    QTest::newRow("Backspace twice across a boundary")
        << page << QStringList{u"at 2 1"_s, u"Backspace"_s, u"Backspace"_s}
        << with(page, boundary - 1, 2);
    QTest::newRow("Delete twice across a boundary")
        << page << QStringList{u"at 1 %1"_s.arg(L - 1), u"Delete"_s, u"Delete"_s}
        << with(page, boundary - 1, 2);
    // Row 1 column L - 3 to row 2 column 3 spans boundary - 3 to boundary + 3, six units.
    QTest::newRow("a selection across a boundary deleted")
        << page << QStringList{u"select 1 %1 2 3"_s.arg(L - 3), u"Delete"_s}
        << with(page, boundary - 3, 6);
    // Return inserts CR LF, whatever line ends the loaded text uses.
    QTest::newRow("Enter inside a long line")
        << page << QStringList{u"at 2 5"_s, u"Return"_s} << with(page, boundary + 5, 0, u"\r\n"_s);
    QTest::newRow("Enter at a boundary")
        << page << QStringList{u"at 2 0"_s, u"Return"_s} << with(page, boundary, 0, u"\r\n"_s);
    QTest::newRow("Enter over a selection across a boundary")
        << page << QStringList{u"select 1 %1 2 3"_s.arg(L - 3), u"Return"_s}
        << with(page, boundary - 3, 6, u"\r\n"_s);
    QTest::newRow("Backspace at a boundary, undone")
        << page << QStringList{u"at 2 0"_s, u"Backspace"_s, u"undo"_s} << page;
    // Row 3 starts at 4 + 2L, so column 100 is the CR of the CR LF, and one Delete removes both
    // units.
    QTest::newRow("Delete at the end of a long line joins the next")
        << page << QStringList{u"at 3 100"_s, u"Delete"_s} << with(page, 4 + 2 * L + 100, 2);

    // Undo, redo, cut and paste of whole lines keep each line's own end.
    const QString lines = u"line1\nline2\nline3\n"_s;
    // Undo restores the LF that Delete removed, not the CR LF that Return would type.
    QTest::newRow("lines joined by Delete, undone")
        << lines << QStringList{u"at 0 5"_s, u"Delete"_s, u"undo"_s} << lines;
    QTest::newRow("lines joined by Delete, undone, redone")
        << lines << QStringList{u"at 0 5"_s, u"Delete"_s, u"undo"_s, u"redo"_s}
        << u"line1line2\nline3\n"_s;
    QTest::newRow("lines joined by Backspace, undone")
        << lines << QStringList{u"at 2 0"_s, u"Backspace"_s, u"undo"_s} << lines;
    QTest::newRow("a whole line cut, undone")
        << lines << QStringList{u"select 1 0 2 0"_s, u"cut"_s, u"undo"_s} << lines;
    QTest::newRow("a whole line cut and pasted back")
        << lines << QStringList{u"select 1 0 2 0"_s, u"cut"_s, u"paste"_s} << lines;
    QTest::newRow("a whole line moved down")
        << lines << QStringList{u"select 1 0 2 0"_s, u"cut"_s, u"at 2 0"_s, u"paste"_s}
        << u"line1\nline3\nline2\n"_s;
    QTest::newRow("a line typed, undone, redone")
        << lines << QStringList{u"at 1 2"_s, u"Return"_s, u"undo"_s, u"redo"_s}
        << u"line1\nli\r\nne2\nline3\n"_s;
    // Return puts back a break but types CR LF, so the first line end changes from LF to CR LF.
    QTest::newRow("lines joined, then split where they were")
        << lines << QStringList{u"at 0 5"_s, u"Delete"_s, u"Return"_s}
        << u"line1\r\nline2\nline3\n"_s;
    // Rows a, b, c, d and e: "select 0 1 4 0" runs from offset 1 to offset 9, just before e, over
    // a CR LF, a CR, an LF and a U+2029.
    const QString mixed = u"a\r\nb\rc\nd\u2029e"_s;
    QTest::newRow("lines of every end deleted, undone")
        << mixed << QStringList{u"select 0 1 4 0"_s, u"Delete"_s, u"undo"_s} << mixed;
    QTest::newRow("lines of every end deleted, undone, redone")
        << mixed << QStringList{u"select 0 1 4 0"_s, u"Delete"_s, u"undo"_s, u"redo"_s} << u"ae"_s;
    QTest::newRow("a row boundary deleted, undone, redone")
        << page << QStringList{u"at 2 0"_s, u"Backspace"_s, u"undo"_s, u"redo"_s}
        << with(page, boundary - 1, 1);

    // Rows of L and 1 characters: the second emptied, then Backspace reaches the first.
    const QString shortTail = longLine(L + 1) + "\n"_L1;
    // "at 1 1" is offset L + 1. The first Backspace removes unit L and empties row 1; the second
    // removes unit L - 1, so two units go from L - 1.
    QTest::newRow("Backspace past an emptied row")
        << shortTail << QStringList{u"at 1 1"_s, u"Backspace"_s, u"Backspace"_s}
        << with(shortTail, L - 1, 2);

    // A character outside the BMP across a row boundary: the view's row 1 starts after it,
    // where the old box's block started before it.
    const QString pair = QString(L - 1, u'a') + QStringLiteral("\U0001F600") + QString(10, u'b');
    QTest::newRow("a character outside the BMP at a boundary") << pair << QStringList() << pair;
    // Row 1 starts at L + 1, after both units of the pair, so typing at its column 0 inserts
    // there.
    QTest::newRow("typed after a character outside the BMP at a boundary")
        << pair << QStringList{u"at 1 0"_s, u"type Z"_s} << with(pair, L + 1, 0, u"Z"_s);
}

// The view is new for each row, so no undo history or caret carries over between rows.
void tst_NoteViewBehaviour::textAfterEdits()
{
    QFETCH(QString, loaded);
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);

    NoteView view;
    load(view, loaded);
    performAll(view, steps);
    QCOMPARE(view.text(), expected);
}

void tst_NoteViewBehaviour::clipboard_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("left");

    const QString line = longLine(2 * L + 100);
    const QString page = "<p>\n"_L1 + line + "\r\nend"_L1;
    const int boundary = 4 + L;

    QTest::newRow("a selection across a boundary")
        << page << QStringList{u"select 1 %1 2 3"_s.arg(L - 3), u"copy"_s}
        << page.mid(boundary - 3, 6) << page;
    // Row 4 is "end", which starts just after the CR LF; its column 2 leaves "d" uncopied, and the
    // copy keeps the CR LF between the line and "en".
    QTest::newRow("across two boundaries and a line end")
        << page << QStringList{u"select 1 0 4 2"_s, u"copy"_s} << line + "\r\nen"_L1 << page;
    QTest::newRow("select all") << page << QStringList{u"select all"_s, u"copy"_s} << page << page;
    QTest::newRow("cut across a boundary")
        << page << QStringList{u"select 1 %1 2 3"_s.arg(L - 3), u"cut"_s}
        << page.mid(boundary - 3, 6) << with(page, boundary - 3, 6);
    QTest::newRow("cut across a boundary and pasted back")
        << page << QStringList{u"select 1 %1 2 3"_s.arg(L - 3), u"cut"_s, u"paste"_s}
        << page.mid(boundary - 3, 6) << page;
    // Rows a, b, c and d: the copy is offsets 2 to 7, "b\rc\r\n". "at 3 1" is the end of the text,
    // after d, where the paste keeps the CR and the CR LF as copied.
    QTest::newRow("lines with their own ends pasted elsewhere")
        << u"a\nb\rc\r\nd"_s << QStringList{u"select 1 0 3 0"_s, u"copy"_s, u"at 3 1"_s, u"paste"_s}
        << u"b\rc\r\n"_s << u"a\nb\rc\r\ndb\rc\r\n"_s;
}

void tst_NoteViewBehaviour::clipboard()
{
    QFETCH(QString, loaded);
    QFETCH(QStringList, steps);
    QFETCH(QString, copied);
    QFETCH(QString, left);

    NoteView view;
    load(view, loaded);
    // Clearing first means that a step which copied nothing leaves an empty clipboard, not text
    // from an earlier row.
    QApplication::clipboard()->clear();
    performAll(view, steps);
    QCOMPARE(QApplication::clipboard()->text(), copied);
    QCOMPARE(view.text(), left);
}

// What a save hands to the writer is the loaded text, unit for unit.
void tst_NoteViewBehaviour::textAsLoaded_data()
{
    QTest::addColumn<QString>("loaded");

    // A high and a low surrogate unit, used alone, reversed and paired, to check that no unit is
    // replaced or dropped.
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    QTest::newRow("empty") << QString();
    QTest::newRow("non-ASCII with no-break spaces")
        << QStringLiteral("caf\u00E9\u00A0&\u00A0\u20AC");
    QTest::newRow("LF document") << u"a\nb\n"_s;
    QTest::newRow("CR LF document") << u"a\r\nb\r\n"_s;
    QTest::newRow("CR document") << u"a\rb\r"_s;
    QTest::newRow("mixed line ends") << u"a\nb\r\nc\rd\n\r\n"_s;
    QTest::newRow("CR then LF on the next line") << u"a\r\r\nb"_s;
    QTest::newRow("U+2028 inside a line") << QStringLiteral("a\u2028b");
    QTest::newRow("U+2029 between lines") << QStringLiteral("a\u2029b");
    // fromUtf8 with an explicit size keeps the NUL; a literal alone would end at it.
    QTest::newRow("NUL") << QString::fromUtf8("a\0b", 3);
    QTest::newRow("lone high surrogate") << u"a"_s + high + u"b"_s;
    QTest::newRow("lone high surrogate at the end") << u"ab"_s + high;
    QTest::newRow("lone low surrogate") << u"a"_s + low + u"b"_s;
    QTest::newRow("reversed pair") << u"a"_s + low + high + u"b"_s;
    QTest::newRow("valid pair kept") << u"a"_s + high + low + u"b"_s;
}

void tst_NoteViewBehaviour::textAsLoaded()
{
    QFETCH(QString, loaded);

    NoteView view;
    load(view, loaded);
    // The comparison is unit for unit: lone surrogates come back as loaded, not as U+FFFD.
    QCOMPARE(view.text(), loaded);
}

void tst_NoteViewBehaviour::typedLinesEndInCrLf_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    // The loaded document is "ab\ncd\rend" in every row.
    QTest::newRow("a new line after the first") << 0 << 2 << "\nnew" << u"ab\r\nnew\ncd\rend"_s;
    QTest::newRow("a line split in the middle") << 0 << 1 << "\n" << u"a\r\nb\ncd\rend"_s;
    QTest::newRow("lines added at the end") << 2 << 3 << "\nx\ny" << u"ab\ncd\rend\r\nx\r\ny"_s;
    QTest::newRow("a line typed into, no break") << 1 << 1 << "X" << u"ab\ncXd\rend"_s;
}

void tst_NoteViewBehaviour::typedLinesEndInCrLf()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    NoteView view;
    load(view, u"ab\ncd\rend"_s);
    perform(view, u"at %1 %2"_s.arg(line).arg(column));
    // A typed '\n' becomes a Return key and every other character is typed by itself, so a break
    // is entered as a user would enter it.
    for (const QChar c : typed) {
        if (c == u'\n')
            QTest::keyClick(&view, Qt::Key_Return);
        else
            QTest::keyClicks(&view, QString(c));
    }
    QCOMPARE(view.text(), expected);
}

void tst_NoteViewBehaviour::aLoadStartsAFreshUndoHistory()
{
    NoteView view;
    load(view, u"first\n"_s);
    // "type typed" types the word "typed" after "first", giving the history a step to undo.
    performAll(view, {u"at 0 5"_s, u"type typed"_s});
    load(view, u"second\n"_s);
    // With the history reset by the second load, both undos have nothing to undo and the text
    // stays as loaded.
    performAll(view, {u"undo"_s, u"undo"_s});
    QCOMPARE(view.text(), u"second\n"_s);
}

void tst_NoteViewBehaviour::rows_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QStringList>("expected");

    // The final LF leaves an empty last row, shown as an empty string.
    QTest::newRow("LF lines") << u"<html>\n<p>x</p>\n</html>\n"_s
                              << QStringList{u"<html>"_s, u"<p>x</p>"_s, u"</html>"_s, {}};
    // U+2028 ends a line as the other breaks do; U+FDD0 and U+FDD1 are characters like any other.
    QTest::newRow("every kind of break")
        << u"a\nb\r\nc\rd\u2029e\uFDD0f\uFDD1g\u2028h\r\r\n"_s
        << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e\uFDD0f\uFDD1g"_s, u"h"_s, {}, {}};
    // Exactly L units fit one row, with no empty row after it.
    QTest::newRow("a line as long as a row") << QString(L, u'x') << QStringList{QString(L, u'x')};
    QTest::newRow("one character more")
        << QString(L + 1, u'x') << QStringList{QString(L, u'x'), u"x"_s};
    // 2L + 1 units split into rows of L, L and 1 between the two short lines.
    QTest::newRow("a long line between short ones")
        << "a\n"_L1 + QString(2 * L + 1, u'y') + "\r\nb"_L1
        << QStringList{u"a"_s, QString(L, u'y'), QString(L, u'y'), u"y"_s, u"b"_s};
}

// What each row shows; the text itself stays as it was loaded.
void tst_NoteViewBehaviour::rows()
{
    QFETCH(QString, loaded);
    QFETCH(QStringList, expected);

    NoteView view;
    load(view, loaded);
    // NoteRows counts the expected rows separately over the view's text, and that count must match
    // the view's own row count.
    const TextBuffer buffer(view.text());
    NoteRows rows;
    rows.reset(buffer);
    QCOMPARE(view.rowCount(), rows.count());
    QStringList shown;
    for (int row = 0; row < view.rowCount(); ++row) {
        const NoteRows::Row place = rows.row(buffer, row);
        // Each row's text runs from start to end without the line end, so breaks never show in a
        // row.
        shown.append(buffer.text(place.start, place.end - place.start));
    }
    QCOMPARE(shown, expected);
    QCOMPARE(view.text(), loaded);
}

// The view's font and colours, its no wrapping, Tab leaving it and its undo outlast a load.
void tst_NoteViewBehaviour::settingsSurviveALoad()
{
    // The window holds the view and then the line edit, so Tab from the view goes to the line
    // edit.
    QWidget window;
    NoteView view(&window);
    QLineEdit next(&window);
    QFont font = view.font();
    font.setPointSize(font.pointSize() + 3);
    view.setFont(font);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, QColor(128, 64, 64));
    view.setPalette(palette);
    window.show();
    // The focus checks below need the window to be active.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // "a\tb" is one row and 3L units fill exactly three rows, hence four rows.
    const QString loaded = u"a\tb\n"_s + longLine(3 * L);
    load(view, loaded);
    QCOMPARE(view.font(), font);
    QCOMPARE(view.palette(), palette);
    QCOMPARE(view.rowCount(), 4);

    view.setFocus();
    // Tab must leave the view rather than be typed, so the text stays as loaded.
    QTest::keyClick(&view, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &next);
    QCOMPARE(view.text(), loaded);

    view.setFocus();
    // The expected text puts x first: after the load the caret is at offset 0.
    QTest::keyClicks(&view, u"x"_s);
    QCOMPARE(view.text(), u'x' + loaded);
    // Undo still works after a load: the edit made after it can be undone.
    QVERIFY(view.isUndoAvailable());
}

QTEST_MAIN(tst_NoteViewBehaviour)
#include "tst_note_view_behaviour.moc"
