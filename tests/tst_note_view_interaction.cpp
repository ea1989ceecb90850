/*
 * Exercises NoteView's drag and drop, autoscroll, context menu, shortcut override, clipboard and
 * primary selection. Most tests send it the same events a QPlainTextEdit gets and compare the
 * outcome with that box or with an exact expected text. A replaced malloc and realloc, driven by
 * the shared refusedFrom threshold, make large allocations fail around a single action. Each such
 * test sets the threshold just before the action and puts it back to the maximum right after, so
 * QTest's own checks allocate normally. Several tests then check that undo and redo still restore
 * the exact loaded text.
 */
#include "platform/note/note_view.h"

#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

// Allocations from this size up fail while a test refuses them: every heap allocation of Qt's
// containers and of the standard library comes through malloc or realloc. AddressSanitizer
// keeps its own allocator, so there the refusal is not built.
#if !defined(__SANITIZE_ADDRESS__)
#define QUIBBET_REFUSES_ALLOCATIONS
namespace {
// The threshold in bytes. At its maximum only a request of that exact size would fail, so by
// default nothing is refused.
std::atomic<std::size_t> refusedFrom{std::numeric_limits<std::size_t>::max()};
} // namespace
// glibc's own allocator entry points, called for every request below the threshold.
extern "C" void *__libc_malloc(std::size_t size);
extern "C" void *__libc_realloc(void *data, std::size_t size);
// Replaces the C library's malloc for the whole test program, so Qt's containers meet the refusals
// too.
extern "C" void *malloc(std::size_t size)
{
    return size >= refusedFrom.load(std::memory_order_relaxed) ? nullptr : __libc_malloc(size);
}
extern "C" void *realloc(void *data, std::size_t size)
{
    // A refused realloc returns null without calling the real one, so the old block stays as it
    // was and the caller sees only a failed growth.
    return size >= refusedFrom.load(std::memory_order_relaxed) ? nullptr
                                                               : __libc_realloc(data, size);
}
#endif

// The note view's drag and drop, context menu, shortcut keys, failed allocations and the
// primary selection, as users of a plain text box expect them.
class tst_NoteViewInteraction : public QObject {
    Q_OBJECT

private slots:
    void dragWithinMovesExactly_data();
    void dragWithinMovesExactly();
    void dropFromOutsideCopies();
    void pressOnTheSelectionStartsADrag();
    void draggingPastAnEdgeScrollsOn();
    void dragHeldNearAnEdgeScrolls_data();
    void dragHeldNearAnEdgeScrolls();
    void contextMenuAsAPlainTextBox_data();
    void contextMenuAsAPlainTextBox();
    void contextMenuActsOnTheView();
    void editingKeysOverrideShortcuts_data();
    void editingKeysOverrideShortcuts();
    void failedAllocationChangesNothing_data();
    void failedAllocationChangesNothing();
    void wholeTextEditsCopyNothing();
    void aCopyIsOfTheTextWhenCopied_data();
    void aCopyIsOfTheTextWhenCopied();
    void primarySelectionIsOfferedNotCopied();
};

namespace {

// Drags data over the view to the caret position pos and drops it; whether the drop took it.
bool dropAt(NoteView &view, qsizetype pos, const QMimeData *data, Qt::DropAction action)
{
    // The drop point is the middle of the caret rectangle at pos, so the drop lands at that
    // offset.
    const QPoint point = view.cursorRect(pos).center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    // Enter, move and drop are sent in that order, as a real drag delivers them, so the view sees
    // a complete drag.
    QDragEnterEvent enter(point, actions, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view.viewport(), &enter);
    QDragMoveEvent move(point, actions, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view.viewport(), &move);
    QDropEvent drop(point, actions, data, Qt::LeftButton, {});
    drop.setDropAction(action);
    QCoreApplication::sendEvent(view.viewport(), &drop);
    // A drop accepted with IgnoreAction still counts as refused.
    return drop.isAccepted() && drop.dropAction() != Qt::IgnoreAction;
}

void showView(NoteView &view)
{
    // A fixed size gives the same visible rows in every run; waiting for exposure lets cursorRect
    // give real points.
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

} // namespace

void tst_NoteViewInteraction::dragWithinMovesExactly_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("dropAt");
    QTest::addColumn<QString>("expected");
    // Offsets: "one" is 0 to 2, CR LF 3 and 4, "two" 5 to 7, LF 8, "three" 9 to 13, CR 14, "four"
    // 15 to 18, U+2028 19, and "five" starts at 20.
    const QString mixed = u"one\r\ntwo\nthree\rfour\u2028five"_s;
    QTest::newRow("an LF line before a CR LF line")
        << mixed << 5 << 9 << 0 << u"two\none\r\nthree\rfour\u2028five"_s;
    QTest::newRow("a CR LF line to the end")
        << mixed << 0 << 5 << int(mixed.size()) << u"two\nthree\rfour\u2028fiveone\r\n"_s;
    QTest::newRow("a CR and a line separator into a line")
        << mixed << 14 << 20 << 2 << u"on\rfour\u2028e\r\ntwo\nthreefive"_s;
    // Dropping inside the dragged text or at its end is no move at all, so the text and history
    // stay.
    QTest::newRow("onto its own selection") << mixed << 5 << 9 << 7 << mixed;
    QTest::newRow("onto the selection's end") << mixed << 5 << 9 << 9 << mixed;
}

void tst_NoteViewInteraction::dragWithinMovesExactly()
{
    QFETCH(QString, document);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, dropAt);
    QFETCH(QString, expected);
    NoteView view;
    showView(view);
    view.setText(document);
    view.setSelection(from, to);
    // Made as a drag from the view would make it; its text must be exactly the selected units,
    // line ends included.
    const std::unique_ptr<QMimeData> dragged(view.createMimeDataFromSelection());
    QCOMPARE(dragged->text(), document.mid(from, to - from));
    const bool taken = ::dropAt(view, dropAt, dragged.get(), Qt::MoveAction);
    QCOMPARE(view.text(), expected);
    // Only a drop that changed the text is reported as taken.
    QCOMPARE(taken, expected != document);
    if (expected == document) {
        QCOMPARE(view.isUndoAvailable(), false);
        return;
    }
    // One undo restores the whole move, removal and insertion together, and leaves nothing more to
    // undo.
    view.undo();
    QCOMPARE(view.text(), document);
    QVERIFY(!view.isUndoAvailable());
}

void tst_NoteViewInteraction::dropFromOutsideCopies()
{
    NoteView view;
    showView(view);
    const QString document = u"ab\r\ncd"_s;
    view.setText(document);
    QMimeData outside;
    const QString text = u"x\ry\r\nz\n\u2029"_s;
    outside.setText(text);
    // A drop from outside copies even a text of CR, CR LF, LF and U+2029 unchanged, and puts the
    // caret after it.
    QVERIFY(::dropAt(view, 1, &outside, Qt::CopyAction));
    QCOMPARE(view.text(), u"a"_s + text + u"b\r\ncd"_s);
    QCOMPARE(view.cursorPosition(), 1 + text.size());
    view.undo();
    QCOMPARE(view.text(), document);
    QMimeData picture;
    // Data with only an image and no text is refused and changes nothing.
    picture.setImageData(QColor(Qt::red));
    QVERIFY(!::dropAt(view, 1, &picture, Qt::CopyAction));
    QCOMPARE(view.text(), document);
}

// The press and move that would select in a plain text box start a drag of the selection and
// keep it; a press and release without a move is a click.
void tst_NoteViewInteraction::pressOnTheSelectionStartsADrag()
{
    NoteView view;
    showView(view);
    view.setText(u"hello wide world\r\nnext"_s);
    // Offsets 6 to 10 select "wide"; offset 8 is inside it.
    view.setSelection(6, 10);
    const QPoint inside = view.cursorRect(8).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, inside);
    // Where the drag runs a loop of its own (X11), Escape ends it; offscreen it ends at once.
    QTimer::singleShot(0, &view, [&view] { QTest::keyClick(&view, Qt::Key_Escape); });
    // Moving past the start distance while pressed on the selection starts a drag; the selection
    // must survive it and the text must not move.
    QTest::mouseMove(view.viewport(), inside + QPoint(0, QApplication::startDragDistance() + 12));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, inside);
    QCOMPARE(view.anchorPosition(), 6);
    QCOMPARE(view.cursorPosition(), 10);
    QCOMPARE(view.text(), u"hello wide world\r\nnext"_s);
    // A click with no move collapses the selection to the clicked offset.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, inside);
    QCOMPARE(view.anchorPosition(), 8);
    QCOMPARE(view.cursorPosition(), 8);
}

// Held below the view, the mouse goes on selecting row after row, as in a plain text box.
void tst_NoteViewInteraction::draggingPastAnEdgeScrollsOn()
{
    NoteView view;
    showView(view);
    // Each line is six units, so the caret bound below counts whole lines.
    view.setText(u"line\r\n"_s.repeated(300));
    const QPoint start = view.cursorRect(0).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, start);
    // The mouse stays below the viewport and scrolling goes on by itself, hence the QTRY wait.
    QTest::mouseMove(view.viewport(), QPoint(start.x(), view.viewport()->height() + 10));
    QTRY_VERIFY(view.verticalScrollBar()->value() >= 8);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {},
                        QPoint(start.x(), view.viewport()->height() + 10));
    QCOMPARE(view.anchorPosition(), 0);
    // The selection grows from 0 with the scrolling; with lines of six units, the caret is at
    // least 18 lines in.
    QVERIFY(view.cursorPosition() >= 6 * (8 + 10));
}

void tst_NoteViewInteraction::dragHeldNearAnEdgeScrolls_data()
{
    QTest::addColumn<QString>("edge");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("from outside, held near the bottom, dropped") << u"bottom"_s << false << true;
    QTest::newRow("the view's own selection, held near the bottom, dropped")
        << u"bottom"_s << true << true;
    QTest::newRow("from outside, held near the top, leaving") << u"top"_s << false << false;
    QTest::newRow("from outside, held near the right of a long line, dropped")
        << u"right"_s << false << true;
    QTest::newRow("from outside, held near the left of a long line, leaving")
        << u"left"_s << false << false;
}

// A drag held near an edge scrolls the view on, as in a plain text box, so that a drop reaches
// text that was off screen; it stops when the drag leaves or drops.
void tst_NoteViewInteraction::dragHeldNearAnEdgeScrolls()
{
    QFETCH(QString, edge);
    QFETCH(bool, own);
    QFETCH(bool, dropped);
    // Left and right use one long line and the horizontal bar; top and bottom use many short lines
    // and the vertical bar.
    const bool across = edge == u"left" || edge == u"right";
    const QString moved = u"moved"_s;
    const QString document = across ? u"abcdefghij"_s.repeated(60) + u"\r\nnext"_s
                                    : moved + u"\r\n"_s + u"line\r\n"_s.repeated(300);
    NoteView view;
    showView(view);
    view.setText(document);
    // Selects "moved", or the first five letters of the long line; this is the text dragged in the
    // own-selection row.
    view.setSelection(0, moved.size());
    QScrollBar *bar = across ? view.horizontalScrollBar() : view.verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    // Scrolled to the end first, so there is room to scroll back toward the top or the left.
    if (edge == u"top" || edge == u"left")
        bar->setValue(bar->maximum());
    const int start = bar->value();
    // The other bar is recorded too, so the final check sees the view as the drag found it.
    const int otherStart =
        across ? view.verticalScrollBar()->value() : view.horizontalScrollBar()->value();
    const QRect area = view.viewport()->rect();
    const int rowMiddle = view.cursorRect(0).center().y();
    // Four pixels inside the chosen edge; for left and right, the point is on the middle of the
    // first row.
    const QPoint point = edge == u"bottom"  ? QPoint(30, area.bottom() - 4)
                         : edge == u"top"   ? QPoint(30, area.top() + 4)
                         : edge == u"right" ? QPoint(area.right() - 4, rowMiddle)
                                            : QPoint(area.left() + 4, rowMiddle);
    QMimeData outside;
    outside.setText(u"DROP"_s);
    const std::unique_ptr<QMimeData> ours(view.createMimeDataFromSelection());
    const QMimeData *data = own ? ours.get() : &outside;
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(point, actions, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view.viewport(), &enter);
    QDragMoveEvent move(point, actions, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view.viewport(), &move);
    // At least three steps: three of the bar's single steps across, or three bar units up or down.
    const int steps = across ? 3 * bar->singleStep() : 3;
    QTRY_VERIFY(std::abs(bar->value() - start) >= steps);
    if (dropped) {
        QDropEvent drop(point, actions, data, Qt::LeftButton, {});
        drop.setDropAction(own ? Qt::MoveAction : Qt::CopyAction);
        QCoreApplication::sendEvent(view.viewport(), &drop);
        QVERIFY(drop.isAccepted());
    } else {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(view.viewport(), &leave);
    }
    // Several ticks of the scrolling, had it gone on.
    const int stopped = bar->value();
    QTest::qWait(400);
    QCOMPARE(bar->value(), stopped);
    if (!dropped) {
        QCOMPARE(view.text(), document);
        return;
    }
    // Where the drop went in the document, shown with the view as the drag found it: off screen.
    const qsizetype at = view.text().indexOf(own ? moved : u"DROP"_s, own ? 1 : 0);
    QVERIFY(at > 0);
    // After a move, the five removed units sat before the drop point, so in the original text that
    // point is five units further on.
    const qsizetype place = own ? at + moved.size() : at;
    view.undo();
    QCOMPARE(view.text(), document);
    bar->setValue(start);
    (across ? view.verticalScrollBar() : view.horizontalScrollBar())->setValue(otherStart);
    // With both bars back at their starting values, the drop point's caret lies outside the
    // viewport, so the drop reached text that was off screen.
    QVERIFY(!area.contains(view.cursorRect(place).center()));
}

namespace {

// One menu action as compared: its text ("-" for a separator), its object name and whether it is
// enabled.
struct MenuEntry {
    QString text;
    QString name;
    bool enabled;
};

QList<MenuEntry> entriesOf(QMenu *menu)
{
    QList<MenuEntry> entries;
    for (const QAction *action : menu->actions())
        entries.append({action->isSeparator() ? u"-"_s : action->text(), action->objectName(),
                        action->isEnabled()});
    // Takes ownership of the menu and deletes it once its actions are read.
    delete menu;
    return entries;
}

} // namespace

void tst_NoteViewInteraction::contextMenuAsAPlainTextBox_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("undos");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("empty") << QString() << 0 << 0 << QString() << 0 << QString();
    QTest::newRow("text, no selection") << u"abc\r\ndef"_s << 2 << 2 << QString() << 0 << QString();
    QTest::newRow("a selection") << u"abc\r\ndef"_s << 1 << 3 << QString() << 0 << QString();
    QTest::newRow("after typing") << u"abc"_s << 1 << 1 << u"xy"_s << 0 << QString();
    QTest::newRow("after an undo") << u"abc"_s << 1 << 1 << u"x"_s << 1 << QString();
    QTest::newRow("text to paste") << u"abc"_s << 0 << 3 << QString() << 0 << u"pasted"_s;
}

// The same entries, words, shortcuts, names and states as a plain text box's menu.
void tst_NoteViewInteraction::contextMenuAsAPlainTextBox()
{
    QFETCH(QString, document);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, typed);
    QFETCH(int, undos);
    QFETCH(QString, clipboard);
    // Both boxes share the clipboard; it is cleared and set once, so Paste is judged on the same
    // content for both.
    QGuiApplication::clipboard()->clear();
    if (!clipboard.isEmpty())
        QGuiApplication::clipboard()->setText(clipboard);
    NoteView view;
    QPlainTextEdit edit;
    view.setText(document);
    edit.setPlainText(document);
    view.setSelection(from, to);
    QTextCursor cursor(edit.document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    // The same typing and undos go to both boxes, so their undo and redo states match before the
    // menus are built.
    for (QWidget *box : {static_cast<QWidget *>(&view), static_cast<QWidget *>(&edit)}) {
        if (!typed.isEmpty())
            QTest::keyClicks(box, typed);
        for (int i = 0; i < undos; ++i)
            QTest::keySequence(box, QKeySequence::Undo);
    }
    const QList<MenuEntry> got = entriesOf(view.createStandardContextMenu());
    const QList<MenuEntry> expected = entriesOf(edit.createStandardContextMenu());
    // Entries are compared in order, so the view must also keep the box's order and separators.
    QCOMPARE(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].text, expected[i].text);
        QCOMPARE(got[i].name, expected[i].name);
        QCOMPARE(got[i].enabled, expected[i].enabled);
    }
}

void tst_NoteViewInteraction::contextMenuActsOnTheView()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    NoteView view;
    view.setText(u"ab\r\ncd"_s);
    const auto trigger = [&view](const char *name) {
        const std::unique_ptr<QMenu> menu(view.createStandardContextMenu());
        // Actions are found by object name, the same names that contextMenuAsAPlainTextBox
        // compares with the plain text box.
        QAction *action = menu->findChild<QAction *>(QLatin1String(name));
        QVERIFY2(action && action->isEnabled(), name);
        action->trigger();
    };
    // Offsets 1 to 4 are "b\r\n"; deleting them leaves "acd".
    view.setSelection(1, 4);
    trigger("edit-delete");
    QCOMPARE(view.text(), u"acd"_s);
    trigger("edit-undo");
    QCOMPARE(view.text(), u"ab\r\ncd"_s);
    trigger("edit-redo");
    QCOMPARE(view.text(), u"acd"_s);
    trigger("select-all");
    QCOMPARE(view.anchorPosition(), 0);
    QCOMPARE(view.cursorPosition(), 3);
    trigger("edit-copy");
    QCOMPARE(clipboard->text(), u"acd"_s);
    trigger("edit-cut");
    QCOMPARE(view.text(), QString());
    // Two pastes: the clipboard still holds "acd" after the first one.
    trigger("edit-paste");
    trigger("edit-paste");
    QCOMPARE(view.text(), u"acdacd"_s);
}

void tst_NoteViewInteraction::editingKeysOverrideShortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int control = Qt::ControlModifier;
    const int alt = Qt::AltModifier;
    // Each row only compares the view with QPlainTextEdit; these rows carry text, as typing would.
    QTest::newRow("a") << int(Qt::Key_A) << none << u"a"_s;
    QTest::newRow("Shift+A") << int(Qt::Key_A) << shift << u"A"_s;
    QTest::newRow("space") << int(Qt::Key_Space) << none << u" "_s;
    QTest::newRow("7 on the keypad") << int(Qt::Key_7) << int(Qt::KeypadModifier) << u"7"_s;
    for (const auto &[name, key] : {std::pair{"Return", Qt::Key_Return},
                                    {"Enter", Qt::Key_Enter},
                                    {"Delete", Qt::Key_Delete},
                                    {"Backspace", Qt::Key_Backspace},
                                    {"Home", Qt::Key_Home},
                                    {"End", Qt::Key_End},
                                    {"Left", Qt::Key_Left},
                                    {"Right", Qt::Key_Right},
                                    {"Up", Qt::Key_Up},
                                    {"Down", Qt::Key_Down},
                                    {"Tab", Qt::Key_Tab},
                                    {"Page Down", Qt::Key_PageDown},
                                    {"Escape", Qt::Key_Escape},
                                    {"F1", Qt::Key_F1},
                                    {"Insert", Qt::Key_Insert}}) {
        // Each editing and moving key alone, with Shift and with Ctrl, and no text.
        QTest::addRow("%s", name) << int(key) << none << QString();
        QTest::addRow("Shift+%s", name) << int(key) << shift << QString();
        QTest::addRow("Ctrl+%s", name) << int(key) << control << QString();
    }
    for (const auto &[name, key] : {std::pair{"A", Qt::Key_A},
                                    {"C", Qt::Key_C},
                                    {"V", Qt::Key_V},
                                    {"X", Qt::Key_X},
                                    {"Z", Qt::Key_Z},
                                    {"Y", Qt::Key_Y},
                                    {"S", Qt::Key_S},
                                    {"Q", Qt::Key_Q}}) {
        // Letters with Ctrl, with Ctrl+Shift and with Alt, and no text.
        QTest::addRow("Ctrl+%s", name) << int(key) << control << QString();
        QTest::addRow("Ctrl+Shift+%s", name) << int(key) << (control | shift) << QString();
        QTest::addRow("Alt+%s", name) << int(key) << alt << QString();
    }
}

// The keys a plain text box keeps from the window's shortcuts, and only those.
void tst_NoteViewInteraction::editingKeysOverrideShortcuts()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    NoteView view;
    QPlainTextEdit edit;
    const auto overridden = [&](QWidget *box) {
        QKeyEvent event(QEvent::ShortcutOverride, key, Qt::KeyboardModifiers(modifiers), text);
        // Ignored first, so the event is accepted afterwards only if the box accepted the
        // override.
        event.ignore();
        QCoreApplication::sendEvent(box, &event);
        return event.isAccepted();
    };
    QCOMPARE(overridden(&view), overridden(&edit));
}

void tst_NoteViewInteraction::failedAllocationChangesNothing_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("refused");
    // 1.2 million units, 2.4 MB as UTF-16, far above the refused size.
    const QString lines = u"ab\r\nc\n"_s.repeated(200000);
    const int large = 512 * 1024;
    // A fresh buffer has no room to spare: the first key has to grow it.
    QTest::newRow("typing when the buffer cannot grow")
        << lines << QStringList() << u"type"_s << large;
    // "most" selects from offset 3 to 3 before the end, so nearly all the text is deleted.
    QTest::newRow("deleting most when the history cannot keep the text")
        << lines << QStringList{u"type"_s, u"most"_s} << u"delete"_s << large;
    QTest::newRow("pasting a text the history cannot copy")
        << lines << QStringList{u"type"_s} << u"paste"_s << large;
    QTest::newRow("pasting over all when the new buffer cannot be made")
        << lines << QStringList{u"type"_s, u"all"_s} << u"paste"_s << large;
    QTest::newRow("undo of deleting most when the line index cannot grow")
        << lines << QStringList{u"type"_s, u"most"_s, u"delete"_s} << u"undo"_s << large;
    QTest::newRow("redo of a paste when the line index cannot grow")
        << lines << QStringList{u"type"_s, u"paste"_s, u"undo"_s} << u"redo"_s << large;
    // 256 long lines fill the list of long lines, more than 4 KiB, to its capacity; the last
    // line, one short of a row, becomes long with a key, and the list has to grow, which is
    // refused.
    const QString longLines = u"ab"_s +
                              (u"\r\n"_s + QString(noteRowLength + 1, u'b')).repeated(256) +
                              u"\r\n"_s + QString(noteRowLength, u'a');
    QTest::newRow("typing a line long when the rows cannot grow")
        << longLines << QStringList{u"type"_s, u"end"_s} << u"type"_s << 4 * 1024 + 1;
}

void tst_NoteViewInteraction::failedAllocationChangesNothing()
{
#ifndef QUIBBET_REFUSES_ALLOCATIONS
    QSKIP("allocations cannot be refused under AddressSanitizer");
#else
    QFETCH(QString, document);
    QFETCH(QStringList, before);
    QFETCH(QString, action);
    QFETCH(int, refused);
    // 800,000 units on the clipboard, so a paste needs far more than the refused size.
    QGuiApplication::clipboard()->setText(u"pasted\r\n"_s.repeated(100000));
    NoteView view;
    view.setText(document);
    // Caret at offset 3, after "ab\r", where every row's steps begin.
    view.setSelection(3, 3);
    const auto act = [&view](const QString &step) {
        if (step == u"type")
            QTest::keyClick(&view, Qt::Key_X);
        else if (step == u"end")
            QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        else if (step == u"all")
            view.selectAll();
        else if (step == u"most")
            view.setSelection(3, view.size() - 3);
        else if (step == u"delete")
            QTest::keyClick(&view, Qt::Key_Delete);
        else if (step == u"paste")
            view.paste();
        else if (step == u"undo")
            view.undo();
        else if (step == u"redo")
            view.redo();
    };
    for (const QString &step : before)
        act(step);
    const QString text = view.text();
    const qsizetype cursor = view.cursorPosition();
    const qsizetype anchor = view.anchorPosition();
    const bool undo = view.isUndoAvailable();
    const bool redo = view.isRedoAvailable();
    // editCount changes with each edit; if it is unchanged after the refused action, no edit
    // happened.
    const quint64 edits = view.editCount();
    const qsizetype rows = view.rowCount();
    // Only the single action runs with refusal on; the checks below run after the threshold is
    // back at the maximum.
    refusedFrom = refused;
    act(action);
    refusedFrom = std::numeric_limits<std::size_t>::max();
    QCOMPARE(view.editCount(), edits);
    QCOMPARE(view.rowCount(), rows);
    QCOMPARE(view.text(), text);
    QCOMPARE(view.cursorPosition(), cursor);
    QCOMPARE(view.anchorPosition(), anchor);
    QCOMPARE(view.isUndoAvailable(), undo);
    QCOMPARE(view.isRedoAvailable(), redo);
    // The history is whole: the edit works now, and undoing every step gives the document.
    act(action);
    QVERIFY(view.editCount() != edits);
    // Undoing every step, including those taken before, must give back the loaded text; this shows
    // the history was left whole.
    while (view.isUndoAvailable())
        view.undo();
    QCOMPARE(view.text(), document);
#endif
}

// Deleting all, its undo and its redo swap whole buffers: with no memory to spare for a copy,
// they still work, exactly.
void tst_NoteViewInteraction::wholeTextEditsCopyNothing()
{
#ifndef QUIBBET_REFUSES_ALLOCATIONS
    QSKIP("allocations cannot be refused under AddressSanitizer");
#else
    // 1.4 million units plus a final CR; no copy of them fits under 64 KiB.
    const QString document = u"ab\r\nc\n\u2028"_s.repeated(200000) + u"\r"_s;
    NoteView view;
    view.setText(document);
    // Refusal covers select all, the delete and three undo and redo steps.
    refusedFrom = 64 * 1024;
    view.selectAll();
    QTest::keyClick(&view, Qt::Key_Delete);
    const qsizetype emptied = view.size();
    view.undo();
    view.redo();
    view.undo();
    refusedFrom = std::numeric_limits<std::size_t>::max();
    QCOMPARE(emptied, 0);
    QCOMPARE(view.text(), document);
    // Undoing the delete of everything leaves the caret at the end, and the delete was the only
    // step in the history.
    QCOMPARE(view.cursorPosition(), document.size());
    QVERIFY(!view.isUndoAvailable());
    view.redo();
    QCOMPARE(view.text(), QString());
#endif
}

void tst_NoteViewInteraction::aCopyIsOfTheTextWhenCopied_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("typing over all") << u"type"_s;
    QTest::newRow("deleting a line") << u"delete"_s;
    QTest::newRow("new text") << u"set"_s;
    QTest::newRow("no edit, the copy made between events") << QString();
}

// A large copy is made between events, and the clipboard gets the text as it was copied,
// whatever edit comes first.
void tst_NoteViewInteraction::aCopyIsOfTheTextWhenCopied()
{
    QFETCH(QString, edit);
    // Nine units repeated 500,000 times: 4.5 million units.
    const QString document = u"line\r\n\u2028x\r"_s.repeated(500000);
    QClipboard *clipboard = QGuiApplication::clipboard();
    NoteView view;
    view.setText(document);
    view.selectAll();
    view.copy();
    // Each edit comes right after the copy, before any event is processed.
    if (edit == u"type") {
        QTest::keyClick(&view, Qt::Key_X);
    } else if (edit == u"delete") {
        view.setSelection(0, 0);
        QTest::keyClick(&view, Qt::Key_Delete);
    } else if (edit == u"set") {
        view.setText(u"other"_s);
    } else {
        // No edit: events run so that the deferred copy completes with the text unchanged.
        QCoreApplication::processEvents();
    }
    // Every edit row must really change the text, or the clipboard check would prove nothing.
    QVERIFY(view.text() != document || edit.isEmpty());
    QCOMPARE(clipboard->text(), document);
}

// The selection is offered, not copied: the offer reads the text when asked, exactly, and
// offers nothing once the selection or the text has changed.
void tst_NoteViewInteraction::primarySelectionIsOfferedNotCopied()
{
    NoteView view;
    const QString document = u"one\r\ntwo\nthree\rfour"_s;
    view.setText(document);
    // Offsets 2 to 12 are "e\r\ntwo\nthr", ten units.
    view.setSelection(2, 12);
    const std::unique_ptr<QMimeData> offer(view.createMimeDataFromSelection());
    QVERIFY(offer->hasText());
    QCOMPARE(offer->formats(), QStringList{u"text/plain"_s});
    QCOMPARE(offer->text(), document.mid(2, 10));
    // A different selection empties the offer; going back to the same offsets fills it again.
    view.setSelection(2, 11);
    QVERIFY(!offer->hasText());
    QCOMPARE(offer->text(), QString());
    view.setSelection(2, 12);
    QCOMPARE(offer->text(), document.mid(2, 10));
    // X replaces the selection and changes the text, so the same offsets afterwards no longer
    // match the offer.
    QTest::keyClick(&view, Qt::Key_X);
    view.setSelection(2, 12);
    QVERIFY(!offer->hasText());

    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        QSKIP("this platform has no primary selection; the offer itself was tested");
    view.setText(u"big\r\n"_s.repeated(400000));
#ifdef QUIBBET_REFUSES_ALLOCATIONS
    // With requests of 64 KiB or more refused during select all, the primary selection must be set
    // without copying the two million units.
    refusedFrom = 64 * 1024;
#endif
    view.selectAll();
#ifdef QUIBBET_REFUSES_ALLOCATIONS
    refusedFrom = std::numeric_limits<std::size_t>::max();
#endif
    // Read once the limit is lifted; it must equal the whole text.
    QCOMPARE(clipboard->text(QClipboard::Selection), view.text());
}

QTEST_MAIN(tst_NoteViewInteraction)
#include "tst_note_view_interaction.moc"
