/*
 * Drives the note box of a FormFixture window end to end. `fetch` gives the fake `form.inet` a
 * fixed answer and clicks Command1 to load a document. `perform` replays one step of a text script
 * as QTest key events. `save` triggers the `mnuItemHTML` action with a file name queued on the
 * fake dialog and reads back the bytes written. Most rows build their expected text from the
 * fetched one with `with`, so that each edit is stated as an offset, a count removed and a text
 * inserted. `cleanup` runs after every test function and fails it if a window is still open.
 */
#include "fetch_fakes.h"
#include "form_fixture.h"
#include "platform/base/failure.h"
#include "platform/note/note_document.h"
#include "platform/note/note_text.h"
#include "window_leaks.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

using namespace Qt::StringLiterals;

// The note box through the real window: long lines shown in segments, the bytes saved after
// edits made with the keyboard, the clipboard, undo, and the limits of what it holds.
class tst_NoteBox : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void initTestCase();
    void savedAfterEdits_data();
    void savedAfterEdits();
    void clipboard_data();
    void clipboard();
    void blocks_data();
    void blocks();
    void settingsSurviveAFetch();
    void aFetchStartsAFreshUndoHistory();
    void limits_data();
    void limits();
    void cancellingASlowBuildKeepsTheNote();

private:
    QByteArray save(FormFixture &form);
    // Shared by every test; `save` always writes the same file name inside it, so each save
    // overwrites the previous one.
    QTemporaryDir m_dir;
};

void tst_NoteBox::cleanup()
{
    QUIBBET_VERIFY_NO_WINDOW_LEFT();
}

namespace {

// `noteSegmentLength` as an `int`, so that offset arithmetic with ints and `arg()` need no casts.
constexpr int L = int(noteSegmentLength);

// Letters that never repeat within a few positions, so that a misplaced edit shows.
QString longLine(int length)
{
    QString line(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        line[i] = QChar(u'a' + i % 23);
    return line;
}

void fetch(FormFixture &form, const QString &document)
{
    // The lambda captures the document by value, so it outlives this call; it answers the same
    // text for any URL.
    form.inet->answer = [document](const QString &) { return document; };
    form.txtURLbox()->setText(QStringLiteral("http://example.test/"));
    QTest::mouseClick(form.Command1(), Qt::LeftButton);
}

// One step of an edit script: "at BLOCK COLUMN", "select BLOCK COLUMN BLOCK COLUMN",
// "type TEXT", "Backspace", "Delete", "Return", "undo", "redo", "cut", "copy", "paste",
// "select all".
void perform(NoteBox &box, const QString &step)
{
    // Split on single spaces, so a "type" step carries only one word: text after a second space is
    // ignored.
    const QStringList words = step.split(u' ');
    // Turns a block number and a column into an absolute document position: "at 2 0" is the start
    // of block 2.
    const auto position = [&box, &words](int word) {
        const QTextBlock block = box.document()->findBlockByNumber(words.at(word).toInt());
        return block.position() + words.at(word + 1).toInt();
    };
    QTextCursor cursor = box.textCursor();
    if (words.first() == u"at") {
        cursor.setPosition(position(1));
        box.setTextCursor(cursor);
    } else if (words.first() == u"select" && words.size() == 5) {
        cursor.setPosition(position(1));
        cursor.setPosition(position(3), QTextCursor::KeepAnchor);
        box.setTextCursor(cursor);
    } else if (words.first() == u"type") {
        QTest::keyClicks(&box, words.at(1));
    } else if (step == u"Backspace") {
        QTest::keyClick(&box, Qt::Key_Backspace);
    } else if (step == u"Delete") {
        QTest::keyClick(&box, Qt::Key_Delete);
    } else if (step == u"Return") {
        QTest::keyClick(&box, Qt::Key_Return);
    } else {
        const QHash<QString, QKeySequence::StandardKey> keys{
            {u"undo"_s, QKeySequence::Undo},   {u"redo"_s, QKeySequence::Redo},
            {u"cut"_s, QKeySequence::Cut},     {u"copy"_s, QKeySequence::Copy},
            {u"paste"_s, QKeySequence::Paste}, {u"select all"_s, QKeySequence::SelectAll}};
        // A step that matches nothing fails the test here rather than being silently skipped.
        QVERIFY2(keys.contains(step), qPrintable(step));
        QTest::keySequence(&box, keys.value(step));
    }
}

void performAll(NoteBox &box, const QStringList &steps)
{
    for (const QString &step : steps)
        perform(box, step);
}

// `text` is taken by value, so the caller's string is left as it was. For example, `with(page,
// boundary, 0, "Z")` inserts "Z" at `boundary`, and `with(page, boundary - 1, 1)` removes the one
// character before it.
QString with(QString text, qsizetype at, qsizetype removed, const QString &inserted = {})
{
    return text.replace(at, removed, inserted);
}

} // namespace

void tst_NoteBox::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QByteArray tst_NoteBox::save(FormFixture &form)
{
    const QString fileName = m_dir.filePath(QStringLiteral("note.HTM"));
    // The fake dialog is given the path before the action fires, so the save finds a file name
    // waiting.
    form.dialog->answers.append(fileName);
    form.action("mnuItemHTML")->trigger();
    QFile file(fileName);
    // A file that was never written gives "<missing>", so the comparison fails with a readable
    // value instead of empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void tst_NoteBox::savedAfterEdits_data()
{
    QTest::addColumn<QString>("fetched");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");

    // Blocks: "<p>", then the long line in segments 1 to 3 (L, L and 100 characters), "end".
    const QString line = longLine(2 * L + 100);
    // "<p>\n" is 4 characters, so the long line starts at text offset 4.
    const QString page = "<p>\n"_L1 + line + "\r\nend"_L1;
    const int boundary = 4 + L; // where segment 2 starts in the text

    QTest::newRow("unedited") << page << QStringList() << page;
    // Segment 1 holds L characters, so "at 1 L" (the end of block 1) and "at 2 0" (the start of
    // block 2) are the same text offset, and both rows expect "Z" at `boundary`.
    QTest::newRow("typed at the end of a segment")
        << page << QStringList{u"at 1 %1"_s.arg(L), u"type Z"_s} << with(page, boundary, 0, u"Z"_s);
    QTest::newRow("typed at the start of the next segment")
        << page << QStringList{u"at 2 0"_s, u"type Z"_s} << with(page, boundary, 0, u"Z"_s);
    QTest::newRow("typed just before a boundary")
        << page << QStringList{u"at 1 %1"_s.arg(L - 1), u"type Z"_s}
        << with(page, boundary - 1, 0, u"Z"_s);
    QTest::newRow("typed just after a boundary")
        << page << QStringList{u"at 2 1"_s, u"type Z"_s} << with(page, boundary + 1, 0, u"Z"_s);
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
    // Selects three characters on each side of the boundary, so the six characters removed start
    // at `boundary - 3`.
    QTest::newRow("a selection across a boundary deleted")
        << page << QStringList{u"select 1 %1 2 3"_s.arg(L - 3), u"Delete"_s}
        << with(page, boundary - 3, 6);
    // Return is saved as CR LF, whatever ends the lines around it.
    QTest::newRow("Enter inside a long line")
        << page << QStringList{u"at 2 5"_s, u"Return"_s} << with(page, boundary + 5, 0, u"\r\n"_s);
    QTest::newRow("Enter at a boundary")
        << page << QStringList{u"at 2 0"_s, u"Return"_s} << with(page, boundary, 0, u"\r\n"_s);
    QTest::newRow("Enter over a selection across a boundary")
        << page << QStringList{u"select 1 %1 2 3"_s.arg(L - 3), u"Return"_s}
        << with(page, boundary - 3, 6, u"\r\n"_s);
    QTest::newRow("Backspace at a boundary, undone")
        << page << QStringList{u"at 2 0"_s, u"Backspace"_s, u"undo"_s} << page;
    // The end of segment 3 is the end of the long line: Delete removes its CR LF (2 characters at
    // `4 + 2L + 100`) and joins "end" to the line.
    QTest::newRow("Delete at the end of a long line joins the next")
        << page << QStringList{u"at 3 100"_s, u"Delete"_s} << with(page, 4 + 2 * L + 100, 2);

    // Undo, redo, cut and paste of whole lines keep each line's own end.
    const QString lines = u"line1\nline2\nline3\n"_s;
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
    // Rejoining the lines with Return writes CR LF, while the untouched lines keep their LF.
    QTest::newRow("lines joined, then split where they were")
        << lines << QStringList{u"at 0 5"_s, u"Delete"_s, u"Return"_s}
        << u"line1\r\nline2\nline3\n"_s;
    // The blocks are "a", "b", "c", "d" and "e", ended by CR LF, CR, LF and U+2029. Selecting from
    // after "a" to the start of "e" removes every end, which leaves "ae" after redo.
    const QString mixed = u"a\r\nb\rc\nd\u2029e"_s;
    QTest::newRow("lines of every end deleted, undone")
        << mixed << QStringList{u"select 0 1 4 0"_s, u"Delete"_s, u"undo"_s} << mixed;
    QTest::newRow("lines of every end deleted, undone, redone")
        << mixed << QStringList{u"select 0 1 4 0"_s, u"Delete"_s, u"undo"_s, u"redo"_s} << u"ae"_s;
    QTest::newRow("a segment boundary deleted, undone, redone")
        << page << QStringList{u"at 2 0"_s, u"Backspace"_s, u"undo"_s, u"redo"_s}
        << with(page, boundary - 1, 1);

    // Segments of L and 1 characters: the second emptied, then Backspace reaches the first.
    const QString shortTail = longLine(L + 1) + "\n"_L1;
    // The text has no "<p>" prefix, so the two characters removed start at L - 1.
    QTest::newRow("Backspace past an emptied segment")
        << shortTail << QStringList{u"at 1 1"_s, u"Backspace"_s, u"Backspace"_s}
        << with(shortTail, L - 1, 2);

    // A segment never ends between the halves of a surrogate pair.
    const QString pair = QString(L - 1, u'a') + QStringLiteral("\U0001F600") + QString(10, u'b');
    QTest::newRow("a character outside the BMP at a boundary") << pair << QStringList() << pair;
    // The pair sits at offsets L - 1 and L, so segment 1 holds only L - 1 characters. Column 2 of
    // block 2 is therefore just after the pair, at text offset L + 1.
    QTest::newRow("typed after a character outside the BMP at a boundary")
        << pair << QStringList{u"at 1 2"_s, u"type Z"_s} << with(pair, L + 1, 0, u"Z"_s);
}

void tst_NoteBox::savedAfterEdits()
{
    QFETCH(QString, fetched);
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);

    FormFixture form;
    fetch(form, fetched);
    performAll(*form.txtNote(), steps);
    // Every expected file is the text followed by one CR LF, encoded as UTF-8.
    QCOMPARE(save(form), (expected + "\r\n"_L1).toUtf8());
}

void tst_NoteBox::clipboard_data()
{
    QTest::addColumn<QString>("fetched");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("left");

    const QString line = longLine(2 * L + 100);
    const QString page = "<p>\n"_L1 + line + "\r\nend"_L1;
    const int boundary = 4 + L;

    QTest::newRow("a selection across a boundary")
        << page << QStringList{u"select 1 %1 2 3"_s.arg(L - 3), u"copy"_s}
        << page.mid(boundary - 3, 6) << page;
    // From the start of the long line to column 2 of "end": the copied text is the whole line with
    // its own CR LF, and no break marks where segments meet.
    QTest::newRow("across two boundaries and a line end")
        << page << QStringList{u"select 1 0 4 2"_s, u"copy"_s} << line + "\r\nen"_L1 << page;
    QTest::newRow("select all") << page << QStringList{u"select all"_s, u"copy"_s} << page << page;
    QTest::newRow("cut across a boundary")
        << page << QStringList{u"select 1 %1 2 3"_s.arg(L - 3), u"cut"_s}
        << page.mid(boundary - 3, 6) << with(page, boundary - 3, 6);
    QTest::newRow("cut across a boundary and pasted back")
        << page << QStringList{u"select 1 %1 2 3"_s.arg(L - 3), u"cut"_s, u"paste"_s}
        << page.mid(boundary - 3, 6) << page;
    // Blocks "a", "b", "c" and "d": the copy takes "b\rc\r\n" with each line's own end, and the
    // paste lands after "d".
    QTest::newRow("lines with their own ends pasted elsewhere")
        << u"a\nb\rc\r\nd"_s << QStringList{u"select 1 0 3 0"_s, u"copy"_s, u"at 3 1"_s, u"paste"_s}
        << u"b\rc\r\n"_s << u"a\nb\rc\r\ndb\rc\r\n"_s;
}

void tst_NoteBox::clipboard()
{
    QFETCH(QString, fetched);
    QFETCH(QStringList, steps);
    QFETCH(QString, copied);
    QFETCH(QString, left);

    FormFixture form;
    fetch(form, fetched);
    // Cleared so that a clipboard left over from an earlier row cannot satisfy the comparison.
    QApplication::clipboard()->clear();
    performAll(*form.txtNote(), steps);
    QCOMPARE(QApplication::clipboard()->text(), copied);
    QCOMPARE(save(form), (left + "\r\n"_L1).toUtf8());
}

void tst_NoteBox::blocks_data()
{
    QTest::addColumn<QString>("fetched");
    QTest::addColumn<QStringList>("expected"); // empty: the blocks of a plain text document

    QTest::newRow("LF lines") << u"<html>\n<p>x</p>\n</html>\n"_s << QStringList();
    QTest::newRow("every kind of break")
        << u"a\nb\r\nc\rd\u2029e\uFDD0f\uFDD1g\r\r\n"_s << QStringList();
    QTest::newRow("a line as long as a segment") << QString(L, u'x') << QStringList();
    QTest::newRow("one character more")
        << QString(L + 1, u'x') << QStringList{QString(L, u'x'), u"x"_s};
    QTest::newRow("a long line between short ones")
        << "a\n"_L1 + QString(2 * L + 1, u'y') + "\r\nb"_L1
        << QStringList{u"a"_s, QString(L, u'y'), QString(L, u'y'), u"y"_s, u"b"_s};
}

void tst_NoteBox::blocks()
{
    QFETCH(QString, fetched);
    QFETCH(QStringList, expected);

    // An empty expected list stands for the blocks QTextDocument makes from the same text, so
    // lines no longer than L must split exactly as a plain document splits them.
    if (expected.isEmpty()) {
        QTextDocument plain;
        plain.setPlainText(fetched);
        for (QTextBlock block = plain.firstBlock(); block.isValid(); block = block.next())
            expected.append(block.text());
    }
    FormFixture form;
    fetch(form, fetched);
    QStringList shown;
    for (QTextBlock block = form.txtNote()->document()->firstBlock(); block.isValid();
         block = block.next())
        shown.append(block.text());
    QCOMPARE(shown, expected);
}

void tst_NoteBox::settingsSurviveAFetch()
{
    FormFixture form;
    NoteBox &box = *form.txtNote();
    // The settings are set or read before the fetch, so each comparison below shows that the fetch
    // kept them.
    box.setTabStopDistance(37);
    const QFont font = box.document()->defaultFont();
    const QPalette palette = box.palette();

    // A line of 3L characters makes sure the fetched text goes through segmenting.
    fetch(form, u"a\tb\n"_s + longLine(3 * L));
    QCOMPARE(box.lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(box.document()->defaultTextOption().wrapMode(), QTextOption::NoWrap);
    QCOMPARE(box.tabStopDistance(), 37.0);
    QCOMPARE(box.document()->defaultFont(), font);
    QCOMPARE(box.palette(), palette);
    QVERIFY(box.tabChangesFocus());
    QVERIFY(!box.isReadOnly());
    QVERIFY(box.isUndoRedoEnabled());
}

void tst_NoteBox::aFetchStartsAFreshUndoHistory()
{
    FormFixture form;
    fetch(form, u"first\n"_s);
    performAll(*form.txtNote(), {u"at 0 5"_s, u"type typed"_s});
    fetch(form, u"second\n"_s);
    // Both undos come after the second fetch. They must not reach the edit typed into the first
    // document, so the text stays "second\n".
    performAll(*form.txtNote(), {u"undo"_s, u"undo"_s});
    QCOMPARE(noteText(*form.txtNote()), u"second\n"_s);
}

void tst_NoteBox::limits_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QChar>("filling");
    QTest::addColumn<QString>("reason");

    // `noteLineLimit` LF characters make one line more than that, since the text after the last LF
    // is a line of its own.
    QTest::newRow("one line past the limit")
        << noteLineLimit << QChar(u'\n')
        << u"The document has too many lines to show: more than %1"_s.arg(noteLineLimit);
    QTest::newRow("one character past the limit")
        << noteCharacterLimit + 1 << QChar(u'x')
        << u"The document is too large to show: %1 characters, at most %2 can be shown"_s
               .arg(noteCharacterLimit + 1)
               .arg(noteCharacterLimit);
}

void tst_NoteBox::limits()
{
    QFETCH(qsizetype, length);
    QFETCH(QChar, filling);
    QFETCH(QString, reason);

    FormFixture form;
    const QString kept = u"kept\r\n"_s + longLine(2 * L);
    // A known text, long enough to be segmented, must be left unchanged when the fetch is refused.
    setNoteText(*form.txtNote(), kept);
    form.inet->answer = [length, filling](const QString &) { return QString(length, filling); };
    form.txtURLbox()->setText(QStringLiteral("http://example.test/"));
    QTest::mouseClick(form.Command1(), Qt::LeftButton);

    // Exactly one message box, with this title and reason, and nothing else.
    const QList<FakeMessageBox::Shown> expected{{u"Error opening URL"_s, reason}};
    QCOMPARE(form.messages->shown, expected);
    QCOMPARE(noteText(*form.txtNote()), kept);
}

// The progress shows at once; the user cancels as it shows, before the document is ready.
void tst_NoteBox::cancellingASlowBuildKeepsTheNote()
{
    FormFixture form(nullptr, nullptr, 0);
    const QString kept = u"kept\r\n"_s + longLine(2 * L);
    setNoteText(*form.txtNote(), kept);

    // Runs when a progress dialog shows: checks its label, then clicks its push button.
    const AsProgressShows user([](QProgressDialog &dialog) {
        QCOMPARE(dialog.labelText(), u"Preparing the document..."_s);
        dialog.findChild<QPushButton *>()->click();
    });
    // The cancelled build throws `Cancelled` out of `setNoteText` and leaves the earlier text in
    // place.
    QVERIFY_THROWS_EXCEPTION(Cancelled, setNoteText(*form.txtNote(), u"a line\n"_s));
    QVERIFY(user.acted());
    QVERIFY(!shownProgressDialog());
    QCOMPARE(noteText(*form.txtNote()), kept);

    // A later fetch works normally and shows no message, so the cancelled build left nothing
    // behind.
    fetch(form, u"later\n"_s);
    QCOMPARE(noteText(*form.txtNote()), u"later\n"_s);
    QVERIFY(form.messages->shown.isEmpty());
}

QTEST_MAIN(tst_NoteBox)
#include "tst_note_box.moc"
