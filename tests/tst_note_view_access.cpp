/*
 * Tests, through Qt's accessibility text interfaces and input-method events, that NoteView reports
 * and edits its text by exact UTF-16 offsets into the whole document. A global update handler,
 * installed in initTestCase and emptied by cleanup after each test function, records every
 * accessibility event in the heard list, which eventsCarryTheChange searches from the newest entry
 * back. Helpers fetch the view's text and editable-text interfaces, send input-method queries and
 * commits, and build one cached line of about five million characters so that the view's row and
 * window limits are crossed. Each data-driven test pairs a _data function of named rows with a
 * body that fetches and checks them.
 */
#include "platform/note/note_rows.h"
#include "platform/note/note_view.h"

#include <QAccessible>
#include <QInputMethodEvent>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <QtTest>

#include <vector>

using namespace Qt::StringLiterals;

// What screen readers and input methods see of the note view and do to it: exact offsets in
// the text, the document's lines, edits that keep every line end, and events that carry only
// the change.
class tst_NoteViewAccess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void describesItself();
    void offsetsOnALongLine();
    void unitsAtAnOffset_data();
    void unitsAtAnOffset();
    void editsKeepEveryLineEnd_data();
    void editsKeepEveryLineEnd();
    void eventsCarryTheChange();
    void inputMethodCommits_data();
    void inputMethodCommits();
    void committedTextGroupsWithTyping();
    void preeditIsShownNotInserted();
    void inputMethodQueriesOnALongLine();
};

namespace {

// What one accessibility event told a reader.
struct Heard {
    // InvalidEvent stays here only when no event was recorded, which is how lastOf reports that
    // nothing of the asked type arrived.
    QAccessible::Event type = QAccessible::InvalidEvent;
    // Minus one means the event type carries no position, such as any type hear does not unpack.
    int position = -1;
    QString removed;
    QString inserted;
    // Selection ends are only filled from a TextSelectionChanged event, so they stay at minus one
    // for every other type.
    int selectionStart = -1;
    int selectionEnd = -1;
};

// The update handler is a plain function, so what it hears is kept here.
std::vector<Heard> heard;

// Copies what a reader would be told into a Heard and appends it, so tests can inspect events
// after the call that caused them returns.
void hear(QAccessibleEvent *event)
{
    Heard h;
    h.type = event->type();
    // Each case casts to the event class Qt uses for that type, since the handler only receives
    // the base class; any other type is stored with just its type.
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
        h.position = e->changePosition();
        h.inserted = e->textInserted();
        break;
    }
    case QAccessible::TextRemoved: {
        const auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
        h.position = e->changePosition();
        h.removed = e->textRemoved();
        break;
    }
    case QAccessible::TextUpdated: {
        const auto *e = static_cast<QAccessibleTextUpdateEvent *>(event);
        h.position = e->changePosition();
        h.removed = e->textRemoved();
        h.inserted = e->textInserted();
        break;
    }
    case QAccessible::TextCaretMoved:
        h.position = static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition();
        break;
    // Selection events also carry the caret, which is kept in position so a test can tell which
    // end of the selection is active.
    case QAccessible::TextSelectionChanged: {
        const auto *e = static_cast<QAccessibleTextSelectionEvent *>(event);
        h.position = e->cursorPosition();
        h.selectionStart = e->selectionStart();
        h.selectionEnd = e->selectionEnd();
        break;
    }
    default:
        break;
    }
    heard.push_back(h);
}

// Returns null when the view has no accessible interface or no text interface, which the tests
// check with QVERIFY before use.
QAccessibleTextInterface *textOf(NoteView &view)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&view);
    return accessible ? accessible->textInterface() : nullptr;
}

// Same lookup as textOf but for the editing side; the tests insert, delete and replace through it
// as a reader would.
QAccessibleEditableTextInterface *editableTextOf(NoteView &view)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&view);
    return accessible ? accessible->editableTextInterface() : nullptr;
}

// One line of about 5 MB, of words and sentences, followed by a short line.
QString longLine()
{
    // Built once on first call and reused by every test that needs it, since filling millions of
    // characters is slow.
    static const QString line = [] {
        // The piece mixes ASCII, a Latin letter with a diacritic, CJK characters and an emoji that
        // takes two UTF-16 units, so char, word and sentence boundaries far along the line are not
        // trivial.
        const QString piece = u"Quick brown foxes jump. Über 漢字 😀 ok? "_s;
        QString text;
        // Reserving up front avoids repeated reallocation while the loop appends.
        text.reserve(5'100'000);
        // The loop stops at the first append that reaches the limit, so the line may run past it
        // by less than one piece.
        while (text.size() < 5'071'784)
            text += piece;
        return text;
    }();
    return line;
}

void sendQuery(NoteView &view, QInputMethodQueryEvent &query)
{
    QCoreApplication::sendEvent(&view, &query);
}

// Sends a query for a single property and returns what the view put into the event for it.
QVariant queried(NoteView &view, Qt::InputMethodQuery what)
{
    QInputMethodQueryEvent query(what);
    sendQuery(view, query);
    return query.value(what);
}

// With the default zeros the commit is a plain insertion at the caret, replacing any selection; a
// negative start counts back from the caret.
void commit(NoteView &view, const QString &text, int replacementStart = 0,
            int replacementLength = 0)
{
    QInputMethodEvent event;
    event.setCommitString(text, replacementStart, replacementLength);
    QCoreApplication::sendEvent(&view, &event);
}

} // namespace

void tst_NoteViewAccess::initTestCase()
{
    // Installed once for the whole run; the handler is a plain function, so every test's events
    // land in the same heard list.
    QAccessible::installUpdateHandler(hear);
}

void tst_NoteViewAccess::cleanup()
{
    // Runs after each test function so lastOf and the size checks only see events from the current
    // test.
    heard.clear();
}

void tst_NoteViewAccess::describesItself()
{
    NoteView view;
    view.setAccessibleName(u"Document"_s);
    view.setAccessibleDescription(u"The page's source"_s);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QCOMPARE(accessible->text(QAccessible::Name), u"Document"_s);
    QCOMPARE(accessible->text(QAccessible::Description), u"The page's source"_s);
    const QAccessible::State state = accessible->state();
    // The three flags together tell a reader this is a multi-line field that takes focus and
    // edits.
    QVERIFY(state.multiLine);
    QVERIFY(state.editable);
    QVERIFY(state.focusable);
    QVERIFY(accessible->textInterface());
    QVERIFY(accessible->editableTextInterface());
    // Both the widget attribute and the ImEnabled query must agree, since input methods ask the
    // latter before sending events.
    QVERIFY(view.testAttribute(Qt::WA_InputMethodEnabled));
    QCOMPARE(queried(view, Qt::ImEnabled).toBool(), true);
}

void tst_NoteViewAccess::offsetsOnALongLine()
{
    const QString line = longLine();
    const QString text = line + u"\r\nshort\n"_s;
    NoteView view;
    view.resize(400, 300);
    view.setText(text);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QAccessibleTextInterface *access = textOf(view);
    QVERIFY(access);
    // The count is the whole document in UTF-16 units, not the part laid out in the current rows.
    QCOMPARE(access->characterCount(), text.size());

    int start = -1;
    int end = -1;
    // Offsets on either side of the view's row edges still lie on the document's first line.
    const int row = int(noteRowLength);
    // The list covers both sides of the first row edge, positions deep in the line, the last
    // character of the line and line.size() + 1, which is the LF of the CR LF pair and still
    // belongs to the first line.
    for (const int offset :
         {0, row - 1, row, 1023, 1024, 3000, int(line.size()) - 1, int(line.size()) + 1}) {
        const QString at = access->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        QCOMPARE(start, 0);
        // The line end includes both CR and LF, so the first line ends two past the line's own
        // text.
        QCOMPARE(end, line.size() + 2);
        QVERIFY(at == line + u"\r\n"_s);
    }
    QCOMPARE(access->textAtOffset(int(line.size()) + 2, QAccessible::LineBoundary, &start, &end),
             u"short\n"_s);
    QCOMPARE(start, line.size() + 2);
    // Offset 4000 lies on the first line, so the line after it is the short one regardless of
    // where rows break.
    QCOMPARE(access->textAfterOffset(4000, QAccessible::LineBoundary, &start, &end), u"short\n"_s);
    // The offset is the final LF, which sits on the line "short\n", so the line before it is the
    // long first line with its CR LF.
    QVERIFY(access->textBeforeOffset(int(text.size()) - 1, QAccessible::LineBoundary, &start,
                                     &end) == line + u"\r\n"_s);

    // Characters and words far along the line are where the whole text has them.
    const int far = 4'000'003;
    QCOMPARE(access->textAtOffset(far, QAccessible::CharBoundary, &start, &end), text.mid(far, 1));
    QCOMPARE(start, far);
    // The expected word is computed independently over the whole text with Qt's boundary finder,
    // so the view must agree with a full-text word segmentation even this far in.
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(far);
    // If far is not on a boundary, stepping back finds the word's start; toNextBoundary then finds
    // its end from wherever the finder stands.
    const int wordStart = int(words.isAtBoundary() ? far : words.toPreviousBoundary());
    const int wordEnd = int(words.toNextBoundary());
    QCOMPARE(access->textAtOffset(far, QAccessible::WordBoundary, &start, &end),
             text.mid(wordStart, wordEnd - wordStart));
    QCOMPARE(start, wordStart);
    QCOMPARE(access->text(far, far + 10), text.mid(far, 10));

    // The caret as keys move it along the rows.
    access->setCursorPosition(2050);
    QCOMPARE(view.cursorPosition(), 2050);
    // Right moves by one character, here one UTF-16 unit, so the reader sees 2051.
    QTest::keyClick(&view, Qt::Key_Right);
    QCOMPARE(access->cursorPosition(), 2051);
    QTest::keyClick(&view, Qt::Key_End);
    // End stops at the end of the row holding the caret, not at the document line's end: were
    // noteRowLength 1000, 2051 / 1000 is 2, plus one is 3, giving 3000.
    QCOMPARE(access->cursorPosition(), (2051 / noteRowLength + 1) * noteRowLength);
    // Ctrl+End goes past every row and line end to the document's size.
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(access->cursorPosition(), text.size());

    // A character's place on screen leads back to it.
    access->setCursorPosition(3000);
    const QRect rect = access->characterRect(3000);
    QVERIFY(rect.isValid());
    // The point is a quarter width left of the centre, so it stays inside the character's cell and
    // does not round over to the next offset.
    QCOMPARE(access->offsetAtPoint(rect.center() - QPoint(rect.width() / 4, 0)), 3000);
}

void tst_NoteViewAccess::unitsAtAnOffset_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("after");

    // Offsets in this text: LF at 3, lone CR at 7, CR LF at 13 and 14, line separator at 19,
    // paragraph separator at 24, total size 28.
    const QString mixed = u"one\ntwo\rthree\r\nfour\u2028five\u2029six"_s;
    const auto line = QAccessible::LineBoundary;
    QTest::newRow("line ending in LF") << mixed << 1 << line << u""_s << u"one\n"_s << u"two\r"_s;
    QTest::newRow("lone CR ends a line")
        << mixed << 7 << line << u"one\n"_s << u"two\r"_s << u"three\r\n"_s;
    QTest::newRow("CR LF is one break")
        << mixed << 14 << line << u"two\r"_s << u"three\r\n"_s << u"four\u2028"_s;
    QTest::newRow("line separator ends a line")
        << mixed << 20 << line << u"four\u2028"_s << u"five\u2029"_s << u"six"_s;
    // An offset equal to the text size is accepted and reports the last line.
    QTest::newRow("last line") << mixed << int(mixed.size()) << line << u"five\u2029"_s << u"six"_s
                               << u""_s;
    // After a trailing CR LF the last line is empty, with nothing after it.
    QTest::newRow("empty last line") << u"a\r\n"_s << 3 << line << u"a\r\n"_s << u""_s << u""_s;
    const auto character = QAccessible::CharBoundary;
    QTest::newRow("CR LF is one character")
        << u"ab\r\ncd"_s << 2 << character << u"b"_s << u"\r\n"_s << u"c"_s;
    QTest::newRow("surrogate pair is one character")
        << u"a😀b"_s << 2 << character << u"a"_s << u"😀"_s << u"b"_s;
    QTest::newRow("combining mark joins its letter")
        << u"xe\u0301y"_s << 1 << character << u"x"_s << u"e\u0301"_s << u"y"_s;
    QTest::newRow("word") << u"one two three"_s << 5 << QAccessible::WordBoundary << u" "_s
                          << u"two"_s << u" "_s;
    QTest::newRow("sentence") << u"One. Two? Three."_s << 6 << QAccessible::SentenceBoundary
                              << u"One. "_s << u"Two? "_s << u"Three."_s;
    QTest::newRow("no boundary") << u"ab\ncd"_s << 2 << QAccessible::NoBoundary << u"ab"_s
                                 << u"ab\ncd"_s << u"\ncd"_s;
}

void tst_NoteViewAccess::unitsAtAnOffset()
{
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(QAccessible::TextBoundaryType, boundary);
    NoteView view;
    view.setText(text);
    QAccessibleTextInterface *access = textOf(view);
    QVERIFY(access);
    int start = -1;
    int end = -1;
    const QString at = access->textAtOffset(offset, boundary, &start, &end);
    QTEST(at, "at");
    // The reported start and end must slice the same text out of the document, so offsets and
    // strings cannot disagree.
    QCOMPARE(text.mid(start, end - start), at);
    QTEST(access->textBeforeOffset(offset, boundary, &start, &end), "before");
    // The second call to textBeforeOffset refills start and end, which are evaluated before it as
    // the first argument, so this relies on the order the compiler evaluates them.
    QCOMPARE(text.mid(start, end - start),
             access->textBeforeOffset(offset, boundary, &start, &end));
    QTEST(access->textAfterOffset(offset, boundary, &start, &end), "after");
    QCOMPARE(text.mid(start, end - start), access->textAfterOffset(offset, boundary, &start, &end));
}

void tst_NoteViewAccess::editsKeepEveryLineEnd_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("with");
    QTest::addColumn<QString>("expected");

    // The document is "a\r\nb\rc\nd\u2028e\u2029f".
    QTest::newRow("insert X LF Y at a line's start")
        << 3 << 3 << u"X\nY"_s << u"a\r\nX\nYb\rc\nd\u2028e\u2029f"_s;
    // Inserting at 1 puts the text before the CR LF, so the pair stays whole and the inserted LF
    // is kept as written.
    QTest::newRow("insert X LF Y before CR LF")
        << 1 << 1 << u"X\nY"_s << u"aX\nY\r\nb\rc\nd\u2028e\u2029f"_s;
    QTest::newRow("insert X LF Y at the end")
        << 12 << 12 << u"X\nY"_s << u"a\r\nb\rc\nd\u2028e\u2029fX\nY"_s;
    QTest::newRow("delete a whole line") << 3 << 5 << u""_s << u"a\r\nc\nd\u2028e\u2029f"_s;
    // Removing 0 to 4 takes "a\r\nb", leaving the lone CR that ended the b line.
    QTest::newRow("delete across CR LF") << 0 << 4 << u""_s << u"\rc\nd\u2028e\u2029f"_s;
    QTest::newRow("delete a line separator") << 8 << 9 << u""_s << u"a\r\nb\rc\nde\u2029f"_s;
    // Offsets 4 to 7 cover "\rc\n", which is replaced by "Q\r", so the lone CR stays a lone CR.
    QTest::newRow("replace over two line ends")
        << 4 << 7 << u"Q\r"_s << u"a\r\nbQ\rd\u2028e\u2029f"_s;
}

void tst_NoteViewAccess::editsKeepEveryLineEnd()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, with);
    const QString original = u"a\r\nb\rc\nd\u2028e\u2029f"_s;
    NoteView view;
    view.setText(original);
    QAccessibleEditableTextInterface *edit = editableTextOf(view);
    QVERIFY(edit);
    // Equal ends mean an insertion, an empty replacement means a deletion, and anything else a
    // replacement, so each row drives one editable-text call.
    if (from == to)
        edit->insertText(from, with);
    else if (with.isEmpty())
        edit->deleteText(from, to);
    else
        edit->replaceText(from, to, with);
    QTEST(view.text(), "expected");
    // The reader's count must follow the edit at once.
    QCOMPARE(textOf(view)->characterCount(), view.text().size());
    // A single undo must restore the original, so each edit through the interface is one undo
    // step.
    view.undo();
    QCOMPARE(view.text(), original);
}

void tst_NoteViewAccess::eventsCarryTheChange()
{
    // Qt hands events to the handler only where the platform has a reader's bridge, which the
    // offscreen platform lacks; on X the bridge comes up once it has found the bus.
    if (QGuiApplication::platformName() == u"offscreen")
        QSKIP("no accessibility bridge offscreen; tst_note_view_access_on_the_bus runs this");
    // Waits up to twenty seconds for a reader bridge to become active, since events only reach the
    // handler once it is.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 20000);
    NoteView view;
    const QString big = longLine();
    view.setText(big);
    // A new document is announced without its text.
    QVERIFY(!heard.empty());
    // Every event from loading the long text carries less than a hundred characters, so no event
    // holds the whole document.
    for (const Heard &h : heard)
        QVERIFY(h.inserted.size() + h.removed.size() < 100);

    view.setText(u"one\r\ntwo"_s);
    QAccessibleEditableTextInterface *edit = editableTextOf(view);
    QAccessibleTextInterface *access = textOf(view);
    QVERIFY(edit && access);
    // Searches from the newest event back and returns a default Heard, whose type is InvalidEvent,
    // when none of that type arrived.
    const auto lastOf = [](QAccessible::Event type) {
        for (auto h = heard.rbegin(); h != heard.rend(); ++h) {
            if (h->type == type)
                return *h;
        }
        return Heard();
    };

    heard.clear();
    edit->insertText(5, u"X\nY"_s);
    Heard h = lastOf(QAccessible::TextInserted);
    // The text is "one\r\ntwo", so offset 5 is the start of "two", after the CR LF.
    QCOMPARE(h.position, 5);
    QCOMPARE(h.inserted, u"X\nY"_s);

    heard.clear();
    // After the insert, 3 to 5 is the CR LF pair, which the event reports with both characters.
    edit->deleteText(3, 5);
    h = lastOf(QAccessible::TextRemoved);
    QCOMPARE(h.position, 3);
    QCOMPARE(h.removed, u"\r\n"_s);

    heard.clear();
    edit->replaceText(0, 3, u"uno"_s);
    h = lastOf(QAccessible::TextUpdated);
    QCOMPARE(h.position, 0);
    QCOMPARE(h.removed, u"one"_s);
    QCOMPARE(h.inserted, u"uno"_s);

    heard.clear();
    // After the replacement the caret is at 3, so typing inserts there and the caret event then
    // reports 4.
    QTest::keyClicks(&view, u"z"_s);
    h = lastOf(QAccessible::TextInserted);
    QCOMPARE(h.position, 3);
    QCOMPARE(h.inserted, u"z"_s);
    QCOMPARE(lastOf(QAccessible::TextCaretMoved).position, 4);

    heard.clear();
    access->setCursorPosition(1);
    QCOMPARE(lastOf(QAccessible::TextCaretMoved).position, 1);
    // Moving the caret without a selection must not send a selection event, which lastOf shows as
    // InvalidEvent.
    QCOMPARE(lastOf(QAccessible::TextSelectionChanged).type, QAccessible::InvalidEvent);

    heard.clear();
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    h = lastOf(QAccessible::TextSelectionChanged);
    QCOMPARE(h.selectionStart, 1);
    QCOMPARE(h.selectionEnd, 2);
    // The position of a selection event is the active end, here the one Shift+Right moved to.
    QCOMPARE(h.position, 2);

    heard.clear();
    view.selectAll();
    h = lastOf(QAccessible::TextSelectionChanged);
    QCOMPARE(h.selectionStart, 0);
    QCOMPARE(h.selectionEnd, view.text().size());
    int start = -1;
    int end = -1;
    QCOMPARE(access->selectionCount(), 1);
    access->selection(0, &start, &end);
    QCOMPARE(end, view.text().size());

    heard.clear();
    access->removeSelection(0);
    QCOMPARE(access->selectionCount(), 0);
    // After the selection is removed the event's two ends are equal, meaning an empty selection.
    QCOMPARE(lastOf(QAccessible::TextSelectionChanged).selectionStart,
             lastOf(QAccessible::TextSelectionChanged).selectionEnd);
}

void tst_NoteViewAccess::inputMethodCommits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<int>("replacementStart");
    QTest::addColumn<int>("replacementLength");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCursor");

    // The selection 1 to 5 covers "b\r\nc", and the committed text replaces it whole, leaving the
    // caret after the two new characters at 3.
    QTest::newRow("漢字 over a selection across CR LF")
        << u"ab\r\ncd"_s << 1 << 5 << u"漢字"_s << 0 << 0 << u"a漢字d"_s << 3;
    QTest::newRow("漢字 over a backwards selection")
        << u"ab\r\ncd"_s << 5 << 1 << u"漢字"_s << 0 << 0 << u"a漢字d"_s << 3;
    QTest::newRow("commit replaces the two characters before the caret")
        << u"abcd\ne"_s << 4 << 4 << u"XY"_s << -2 << 2 << u"abXY\ne"_s << 4;
    QTest::newRow("commit replaces after the caret")
        << u"abcd"_s << 1 << 1 << u"X"_s << 1 << 2 << u"abX"_s << 3;
    QTest::newRow("removal alone") << u"abcd"_s << 3 << 3 << u""_s << -1 << 1 << u"abd"_s << 2;
    // The selection "bc" is removed first, leaving "adef" with the caret at 1; the replacement
    // then counts from there, so position 2, the e, becomes X and the caret ends at 3.
    QTest::newRow("replacement beside a selection")
        << u"abcdef"_s << 1 << 3 << u"X"_s << 1 << 1 << u"adXf"_s << 3;
    // The committed LF is inserted as is, not turned into CR LF, and the existing CR LF after it
    // stays.
    QTest::newRow("line break committed exactly")
        << u"a\r\nb"_s << 1 << 1 << u"X\nY"_s << 0 << 0 << u"aX\nY\r\nb"_s << 4;
}

void tst_NoteViewAccess::inputMethodCommits()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, cursor);
    QFETCH(QString, commit);
    QFETCH(int, replacementStart);
    QFETCH(int, replacementLength);
    NoteView view;
    view.setText(text);
    view.setSelection(anchor, cursor);
    ::commit(view, commit, replacementStart, replacementLength);
    QTEST(view.text(), "expected");
    QTEST(int(view.cursorPosition()), "expectedCursor");
    // No selection remains after a commit.
    QCOMPARE(view.anchorPosition(), view.cursorPosition());
    // Undoing until nothing is left must restore the starting text, however many steps the commit
    // took.
    while (view.isUndoAvailable())
        view.undo();
    QCOMPARE(view.text(), text);
}

void tst_NoteViewAccess::committedTextGroupsWithTyping()
{
    NoteView view;
    view.setText(u"ab"_s);
    view.setSelection(1, 1);
    // One typed character and two commits in a row must form one undo step, so a single undo
    // removes all three.
    QTest::keyClicks(&view, u"x"_s);
    commit(view, u"漢"_s);
    commit(view, u"字"_s);
    QCOMPARE(view.text(), u"ax漢字b"_s);
    view.undo();
    QCOMPARE(view.text(), u"ab"_s);
}

void tst_NoteViewAccess::preeditIsShownNotInserted()
{
    NoteView view;
    view.resize(300, 200);
    view.setText(u"abc\r\ndef"_s);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setSelection(1, 1);
    const QRect before = queried(view, Qt::ImCursorRectangle).toRect();
    // The query reports the caret rectangle in widget coordinates, so the viewport's offset is
    // added to the view's own rectangle.
    QCOMPARE(before, view.cursorRect(1).translated(view.viewport()->pos()));

    QTextCharFormat underline;
    underline.setFontUnderline(true);
    // The preedit is underlined over both characters and its cursor attribute puts the caret after
    // them at 2.
    const QList<QInputMethodEvent::Attribute> attributes{
        {QInputMethodEvent::TextFormat, 0, 2, underline},
        {QInputMethodEvent::Cursor, 2, 1, QVariant()}};
    QInputMethodEvent preedit(u"かん"_s, attributes);
    QCoreApplication::sendEvent(&view, &preedit);
    QCOMPARE(view.text(), u"abc\r\ndef"_s);
    // The preedit adds nothing to the document: the reader still counts 8 and the caret stays at
    // 1.
    QCOMPARE(textOf(view)->characterCount(), 8);
    QCOMPARE(view.cursorPosition(), 1);
    // The caret stands after the composed text, which the row shows.
    QVERIFY(queried(view, Qt::ImCursorRectangle).toRect().x() > before.x());
    // The grab taken while composing is compared after the commit, so the composed text must have
    // been drawn and then replaced.
    const QImage composing = view.viewport()->grab().toImage();

    commit(view, u"漢"_s);
    QCOMPARE(view.text(), u"a漢bc\r\ndef"_s);
    // After committing one character the caret stands at 2, just past it, and the composed text is
    // gone.
    QCOMPARE(queried(view, Qt::ImCursorRectangle).toRect(),
             view.cursorRect(2).translated(view.viewport()->pos()));
    QVERIFY(view.viewport()->grab().toImage() != composing);

    // A caret moved away drops what was being composed.
    QCoreApplication::sendEvent(&view, &preedit);
    QTest::keyClick(&view, Qt::Key_End);
    QCOMPARE(queried(view, Qt::ImCursorRectangle).toRect(),
             view.cursorRect(5).translated(view.viewport()->pos()));
    QCOMPARE(view.text(), u"a漢bc\r\ndef"_s);
}

void tst_NoteViewAccess::inputMethodQueriesOnALongLine()
{
    const QString line = longLine();
    const QString text = u"first\r\n"_s + line + u"\nlast"_s;
    NoteView view;
    view.resize(400, 300);
    view.setText(text);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The 7 is the length of "first\r\n", so the caret is three million characters into the long
    // line.
    const qsizetype caret = 7 + 3'000'000;
    view.setSelection(caret - 5, caret);

    QInputMethodQueryEvent query(Qt::ImSurroundingText | Qt::ImCursorPosition |
                                 Qt::ImAnchorPosition | Qt::ImAbsolutePosition |
                                 Qt::ImCurrentSelection | Qt::ImTextBeforeCursor |
                                 Qt::ImTextAfterCursor | Qt::ImCursorRectangle | Qt::ImFont);
    sendQuery(view, query);
    const QString surrounding = query.value(Qt::ImSurroundingText).toString();
    const int inSurrounding = query.value(Qt::ImCursorPosition).toInt();
    // A window of the caret's line, not the whole document nor the whole line.
    QVERIFY(!surrounding.isEmpty());
    // The surrounding text is a window of at most 4096 characters, so an input method never
    // receives the whole long line.
    QVERIFY(surrounding.size() <= 4096);
    QCOMPARE(query.value(Qt::ImAbsolutePosition).toLongLong(), caret);
    // ImCursorPosition is counted inside the window while ImAbsolutePosition is counted in the
    // document, so subtracting one from the other places the window.
    QCOMPARE(surrounding, text.mid(caret - inSurrounding, surrounding.size()));
    // The anchor is reported in window terms too, five before the caret as set above.
    QCOMPARE(query.value(Qt::ImAnchorPosition).toInt(), inSurrounding - 5);
    QCOMPARE(query.value(Qt::ImCurrentSelection).toString(), text.mid(caret - 5, 5));
    QCOMPARE(query.value(Qt::ImTextBeforeCursor).toString(), surrounding.left(inSurrounding));
    QCOMPARE(query.value(Qt::ImTextAfterCursor).toString(), surrounding.mid(inSurrounding));
    QCOMPARE(query.value(Qt::ImCursorRectangle).toRect(),
             view.cursorRect(caret).translated(view.viewport()->pos()));
    QCOMPARE(query.value(Qt::ImFont).value<QFont>(), view.font());

    // A selection that an input method asks for is counted in the text it was given.
    QInputMethodEvent select(QString(),
                             {{QInputMethodEvent::Selection, inSurrounding - 3, 2, QVariant()}});
    QCoreApplication::sendEvent(&view, &select);
    QCOMPARE(view.anchorPosition(), caret - 3);
    QCOMPARE(view.cursorPosition(), caret - 1);
    // An empty commit string with only a selection attribute must leave the text unchanged.
    QCOMPARE(view.text().size(), text.size());
}

QTEST_MAIN(tst_NoteViewAccess)
#include "tst_note_view_access.moc"
