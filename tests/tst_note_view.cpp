/*
 * Checks NoteView against a QPlainTextEdit used as an oracle and against a UTF-16 model kept by
 * hand. A `Box` wraps either widget for the script runner `run`: the widget that takes keys, the
 * viewport that takes the mouse, a map from script position to point, and a reader for text, caret
 * and anchor. NoteView positions are offsets into its raw text, where CR LF counts as two, while
 * the plain box holds each line end as one character; `boxOf` and `normalized` bridge the two. The
 * random test replays seeded edits, mirrors each on a `Model` with past and undone stacks for undo
 * and redo, and after every step compares the view's rows with a freshly built view.
 */
#include "platform/note/note_rows.h"
#include "platform/note/note_view.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QtTest>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

// The note view: the same key and mouse scripts as a plain text box,
// its text exact after random edits over every kind of line end (with turns of the event loop,
// in which the buffer's gaps follow the caret, between them), and the faults of the old box.
class tst_NoteView : public QObject {
    Q_OBJECT

private slots:
    void sameAsAPlainTextBox_data();
    void sameAsAPlainTextBox();
    void exactAfterRandomEdits_data();
    void exactAfterRandomEdits();
    void exactWhileTheGapFollowsTheCaret_data();
    void exactWhileTheGapFollowsTheCaret();
    void faultsOfTheOldBox_data();
    void faultsOfTheOldBox();
    void placesCharactersAsAPlainTextBox_data();
    void placesCharactersAsAPlainTextBox();
    void takesTypedTextAsAPlainTextBox_data();
    void takesTypedTextAsAPlainTextBox();
    void longLinesScrollSideways();
    void endStaysOnItsRow();
    void aPastedLongLineShowsInRows();
    void theWheelScrolls();
    void middleClickPastesTheSelection();
};

namespace {

// What a box shows, with every line end as LF and positions counted in that text.
struct State {
    QString text;
    // A position in `text` after CR LF pairs are collapsed; `anchor` is the other end of the
    // selection.
    int cursor;
    int anchor;
};

State normalized(const QString &text, qsizetype cursor, qsizetype anchor)
{
    // Subtracts the CR LF pairs before `pos`: in "a\r\nb", raw position 3 (the "b") maps to 2.
    const auto map = [&](qsizetype pos) { return int(pos - text.left(pos).count(u"\r\n"_s)); };
    QString lf = text;
    lf.replace(u"\r\n"_s, u"\n"_s);
    return {lf, map(cursor), map(anchor)};
}

// One of the two boxes as a script drives it.
struct Box {
    // Receives key events; `surface` (the viewport) receives mouse events.
    QWidget *keys;
    QWidget *surface;
    // Maps a script position to a point on `surface`; `state` reads the text, caret and anchor as
    // one comparable `State`.
    std::function<QPoint(int)> pointOf;
    std::function<State()> state;
};

Box boxOf(NoteView &view)
{
    return {
        &view, view.viewport(),
        [&view](int pos) {
            // Scripts count CR LF as one character, as the plain text box holds it.
            const QString text = view.text();
            qsizetype raw = 0;
            // Walks the raw text one step per script position, taking CR LF as one step. In
            // "a\r\nb", position 2 gives raw 3, the "b". A position past the end stops at the raw
            // text size.
            for (int seen = 0; raw < text.size() && seen < pos; ++seen)
                raw += text.mid(raw, 2) == u"\r\n" ? 2 : 1;
            return view.cursorRect(raw).center();
        },
        [&view] { return normalized(view.text(), view.cursorPosition(), view.anchorPosition()); }};
}

Box boxOf(QPlainTextEdit &edit)
{
    return {&edit, edit.viewport(),
            [&edit](int pos) {
                QTextCursor cursor(edit.document());
                // `characterCount()` includes the final paragraph separator, so `characterCount()
                // - 1` is the last valid cursor position.
                cursor.setPosition(std::min(pos, edit.document()->characterCount() - 1));
                return edit.cursorRect(cursor).center();
            },
            [&edit] {
                const QTextCursor cursor = edit.textCursor();
                return State{edit.toPlainText(), cursor.position(), cursor.anchor()};
            }};
}

struct Key {
    const char *name;
    Qt::Key key;
};

// Runs one step: a key with "S+" and "C+" for Shift and Ctrl, "t:" typed text, a standard
// key by name, or a mouse action at a character: "click:N", "sclick:N" (with Shift), "drag:A-B",
// "dclick:N", "tclick:N".
void run(const Box &box, const QString &step)
{
    static const Key keys[] = {
        {"R", Qt::Key_Right},        {"L", Qt::Key_Left},        {"U", Qt::Key_Up},
        {"D", Qt::Key_Down},         {"Home", Qt::Key_Home},     {"End", Qt::Key_End},
        {"PgUp", Qt::Key_PageUp},    {"PgDn", Qt::Key_PageDown}, {"Del", Qt::Key_Delete},
        {"Bksp", Qt::Key_Backspace}, {"Enter", Qt::Key_Return},  {"A", Qt::Key_A}};
    static const std::pair<const char *, QKeySequence::StandardKey> standard[] = {
        {"undo", QKeySequence::Undo},
        {"redo", QKeySequence::Redo},
        {"cut", QKeySequence::Cut},
        {"copy", QKeySequence::Copy},
        {"paste", QKeySequence::Paste}};
    // The whole text goes in one key event with `Key_unknown`, so a surrogate pair or an accented
    // letter arrives as a single input.
    if (step.startsWith(u"t:")) {
        QTest::sendKeyEvent(QTest::Click, box.keys, Qt::Key_unknown, step.mid(2), Qt::NoModifier);
        return;
    }
    const qsizetype colon = step.indexOf(u':');
    // Any step with a colon past its first character is a mouse action; "t:" has already been
    // handled above, and key names carry no colon.
    if (colon > 0) {
        const QString action = step.left(colon);
        // "drag:A-B" splits into two positions; for a single position, `first()` and `last()` are
        // the same.
        const QStringList at = step.mid(colon + 1).split(u'-');
        const QPoint point = box.pointOf(at.first().toInt());
        if (action == u"click" || action == u"sclick") {
            QTest::mouseClick(box.surface, Qt::LeftButton,
                              action == u"sclick" ? Qt::ShiftModifier : Qt::NoModifier, point);
        } else if (action == u"drag") {
            QTest::mousePress(box.surface, Qt::LeftButton, {}, point);
            QTest::mouseMove(box.surface, box.pointOf(at.last().toInt()));
            QTest::mouseRelease(box.surface, Qt::LeftButton, {}, box.pointOf(at.last().toInt()));
        } else if (action == u"dclick" || action == u"tclick") {
            // A double click followed by one more click at the same point makes a triple click.
            QTest::mouseDClick(box.surface, Qt::LeftButton, {}, point);
            if (action == u"tclick")
                QTest::mouseClick(box.surface, Qt::LeftButton, {}, point);
        } else {
            QFAIL(qPrintable(u"unknown step "_s + step));
        }
        return;
    }
    // Standard keys are matched by whole name before any "S+" or "C+" prefix is stripped.
    for (const auto &[name, key] : standard) {
        if (step == QLatin1String(name)) {
            QTest::keySequence(box.keys, QKeySequence(key));
            return;
        }
    }
    Qt::KeyboardModifiers modifiers;
    QString name = step;
    // Strips "X+" prefixes while the second character is '+'. "S" gives Shift and any other letter
    // gives Ctrl, so "C+S+R" becomes Ctrl+Shift with the name "R".
    for (; name.size() > 2 && name.at(1) == u'+'; name = name.mid(2))
        modifiers |= name.at(0) == u'S' ? Qt::ShiftModifier : Qt::ControlModifier;
    for (const Key &key : keys) {
        if (name == QLatin1String(key.name)) {
            QTest::keyClick(box.keys, key.key, modifiers);
            return;
        }
    }
    QFAIL(qPrintable(u"unknown step "_s + step));
}

QString describe(const State &state)
{
    // The anchor is printed before the caret.
    return u"%1 [%2, %3]"_s.arg(state.text).arg(state.anchor).arg(state.cursor);
}

} // namespace

void tst_NoteView::sameAsAPlainTextBox_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("script");
    const std::pair<const char *, QString> documents[] = {
        {"ASCII", u"hello world, foo\nbar baz\n\nlast line here"_s},
        {"CJK", u"日本語のテキスト\n中文文本 测试\n한국어 문장"_s},
        {"combining marks", u"e\u0301te\u0301 cafe\u0301\na\u0308b\u0308c\u0308 x"_s},
        {"surrogate pairs", u"a\U0001F600b\U0001D49Cc\n\U0001F600\U0001F600 x y"_s},
        {"Hebrew and Arabic", u"שלום עולם\nمرحبا بالعالم\nabc שלום def"_s},
        {"tabs", u"a\tb\t\tc\n\tx\ty z"_s},
        {"LF-only lines", u"one\ntwo\n\nthree four\n"_s},
    };
    // Mouse positions count each line end as one character, as the plain box does.
    const std::pair<const char *, const char *> scripts[] = {
        {"arrows", "R R R L D R R U End Home U D D D"},
        {"shift arrows", "R S+R S+R S+R S+D S+L L S+End S+Home"},
        {"words", "C+R C+R C+R C+L C+S+R C+S+R C+S+L D C+L C+L"},
        {"document ends", "C+End S+C+Home C+Home S+C+End R"},
        {"pages", "PgDn R PgUp S+PgDn S+PgUp"},
        {"select all", "C+A R C+A L"},
        {"typing", "R R t:x t:y t:z Bksp Enter t:q t:\u00e9"},
        {"deleting", "R R Del Del Bksp C+Del C+Bksp D Home Bksp Del End Del"},
        {"typing over a selection", "R S+R S+R S+R t:Z S+L S+L Del S+D Bksp"},
        {"undo and redo", "t:a t:b t:c Bksp Bksp undo undo redo R Del Del undo redo"},
        {"undo of words", "C+R C+Del C+Del undo C+Bksp undo undo redo"},
        {"cut, copy and paste", "S+R S+R S+R S+R cut End paste paste S+Home copy C+End paste undo"},
        {"mouse", "click:3 drag:1-5 click:12 dclick:2 click:12 drag:8-3 dclick:14"},
        {"triple click", "tclick:2 cut tclick:5"},
        {"Shift and click", "click:2 sclick:9 sclick:1 S+R"},
        {"words over line ends", "End C+R C+R C+L C+L C+L C+S+R C+S+R"},
        {"Backspace over marks and pairs", "End Bksp Bksp D End Bksp Bksp undo"},
        {"Shift at the first and last lines", "R S+U D End S+D U S+U"},
        {"a page key that cannot move keeps the selection", "C+A PgDn S+PgUp C+A PgUp"},
        {"typing groups", "t:a t:b L R t:c undo redo click:4 t:d t:e undo undo"},
    };
    // Every document is paired with every script, so each script runs over each kind of text.
    for (const auto &[documentName, document] : documents) {
        for (const auto &[scriptName, script] : scripts) {
            QTest::addRow("%s, %s", documentName, scriptName)
                << document << QString::fromUtf8(script).split(u' ');
        }
    }
}

void tst_NoteView::sameAsAPlainTextBox()
{
    QFETCH(QString, document);
    QFETCH(QStringList, script);
    // Both boxes share the clipboard, so a paste reads whatever the last cut or copy by either box
    // left there.
    QGuiApplication::clipboard()->clear();
    QWidget window;
    NoteView view(&window);
    QPlainTextEdit edit(&window);
    // Same size in one window, with the plain box moved below the view, so both are exposed with
    // the same font.
    for (QAbstractScrollArea *box :
         {static_cast<QAbstractScrollArea *>(&view), static_cast<QAbstractScrollArea *>(&edit)})
        box->setGeometry(0, 0, 400, 200);
    edit.move(0, 200);
    window.resize(400, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    view.setText(document);
    edit.setPlainText(document);
    const Box ours = boxOf(view);
    const Box oracle = boxOf(edit);
    QStringList done;
    for (const QString &step : script) {
        done << step;
        // The oracle runs each step first, then the view; they are compared after every step, and
        // the message lists the steps done so far.
        run(oracle, step);
        run(ours, step);
        const State expected = oracle.state();
        const State got = ours.state();
        if (got.text != expected.text || got.cursor != expected.cursor ||
            got.anchor != expected.anchor)
            QFAIL(qPrintable(u"after %1:\n   got %2\nexpected %3"_s.arg(
                done.join(u' '), describe(got), describe(expected))));
    }
}

namespace {

using Model = std::u16string;

Model modelOf(const QString &text)
{
    // The model holds UTF-16 code units, as `NoteView` positions count them.
    return Model(text.utf16(), text.utf16() + text.size());
}

QString textOf(const Model &model)
{
    return QString::fromUtf16(model.data(), qsizetype(model.size()));
}

bool isBreak(char16_t c)
{
    // LF, CR, U+2028 and U+2029 end a line here; nothing else does.
    return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029';
}

// Where a Backspace without a selection starts: a whole line end, or one code point.
qsizetype backspaceFrom(const Model &model, qsizetype pos)
{
    if (pos >= 2 && model[pos - 1] == u'\n' && model[pos - 2] == u'\r')
        return pos - 2;
    if (pos >= 2 && QChar::isLowSurrogate(model[pos - 1]) && QChar::isHighSurrogate(model[pos - 2]))
        return pos - 2;
    return pos - 1;
}

// Where a Delete without a selection ends: the next grapheme cluster, CR LF being one.
qsizetype deleteTo(const Model &model, qsizetype pos)
{
    const QString text = textOf(model);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(pos);
    return finder.toNextBoundary();
}

// Positions where faults hide: line ends, row edges and their neighbours.
qsizetype interestingPosition(const Model &model, QRandomGenerator &random)
{
    const qsizetype size = qsizetype(model.size());
    // Three choices: move on to the next line break (or the end); jump from the line's start one
    // or two rows on, plus -1, 0 or 1; or keep the random spot. With a line starting at 10 and a
    // row length R, the second choice gives anything from 10 + R - 1 to 10 + 2R + 1, capped at the
    // text size.
    qsizetype pos = random.bounded(size + 1);
    switch (random.bounded(3)) {
    case 0:
        while (pos < size && !isBreak(model[pos]))
            ++pos;
        break;
    case 1: {
        qsizetype start = pos;
        while (start > 0 && !isBreak(model[start - 1]))
            --start;
        pos = std::min(size, start + noteRowLength * random.bounded(1, 3) + random.bounded(-1, 2));
        break;
    }
    default:
        break;
    }
    return pos;
}

// Where the view places the row edges of each line (its starts, a row on and either side),
// against a view given the same text afresh: the rows kept through the edits are the rows.
void checkRows(NoteView &view)
{
    // A view built from the current text at the same size is the reference for where rows fall.
    NoteView fresh;
    fresh.resize(view.width(), view.height());
    fresh.setText(view.text());
    for (NoteView *each : {&view, &fresh}) {
        // Both views are scrolled to the top left, so their cursor rectangles share one origin.
        each->verticalScrollBar()->setValue(0);
        each->horizontalScrollBar()->setValue(0);
    }
    const QString text = view.text();
    for (qsizetype start = 0; start <= text.size();) {
        // Probes the line's start, the last position of its first row, the first row's end, the
        // position just after it, and two rows on.
        for (const qsizetype pos : {start, start + noteRowLength - 1, start + noteRowLength,
                                    start + noteRowLength + 1, start + 2 * noteRowLength}) {
            if (pos <= text.size())
                QCOMPARE(view.cursorRect(pos), fresh.cursorRect(pos));
        }
        qsizetype next = start;
        while (next < text.size() && !isBreak(text[next].unicode()))
            ++next;
        // A CR followed by LF is skipped as one break. After the last line, `start` passes the
        // text size and the loop ends; a text ending in a break gets one last probe of the empty
        // line at its end.
        if (next + 1 < text.size() && text[next] == u'\r' && text[next + 1] == u'\n')
            ++next;
        start = next + 1;
    }
}

QString randomPieces(QRandomGenerator &random, int count)
{
    // Mixes every line end with pieces that fall one short of a row, exactly on a row, and over
    // two rows, so that line ends and row edges meet in many ways.
    static const QString pieces[] = {u"ab"_s,
                                     u"c d"_s,
                                     u"\n"_s,
                                     u"\r"_s,
                                     u"\r\n"_s,
                                     u"\u2028"_s,
                                     u"\u2029"_s,
                                     u"日本"_s,
                                     u"\U0001F600"_s,
                                     u"e\u0301"_s,
                                     QString(noteRowLength - 1, u'w') + u"\r\n"_s,
                                     QString(noteRowLength, u'v') + u"\r\n"_s,
                                     QString(2 * noteRowLength + 52, u'y') + u"\r"_s};
    QString text;
    for (int i = 0; i < count; ++i)
        text += pieces[random.bounded(int(std::size(pieces)))];
    return text;
}

} // namespace

void tst_NoteView::exactAfterRandomEdits_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds, so each row replays the same script every run.
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u})
        QTest::addRow("seed %u", seed) << seed;
}

void tst_NoteView::exactAfterRandomEdits()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    // Turns of the event loop and a save's share held across steps draw from numbers of their
    // own, so that the script is the same with or without them.
    QRandomGenerator pauses(seed + 1000);
    // A copy of the view's text paired with the model at that moment; it must still equal the
    // model copy after every later edit.
    std::optional<std::pair<QString, Model>> saved;
    QClipboard *clipboard = QGuiApplication::clipboard();
    NoteView view;
    view.resize(300, 200);
    const QString document = randomPieces(random, 24);
    view.setText(document);
    Model model = modelOf(document);
    // The texts before each edit, and those undone, for undo and redo to land on.
    std::vector<Model> past;
    std::vector<Model> undone;
    const Box box = boxOf(view);
    static const char *const moves[] = {"R",   "L",   "U",    "D",    "Home",   "End",
                                        "C+R", "C+L", "PgUp", "PgDn", "C+Home", "C+End"};
    for (int step = 0; step < 300; ++step) {
        // About one step in eight takes a new copy; of the others, about one in four drops the
        // copy.
        if (pauses.bounded(8) == 0)
            saved.emplace(view.text(), model);
        else if (pauses.bounded(4) == 0)
            saved.reset();
        // Zero to two turns of the event loop.
        for (int turn = pauses.bounded(3); turn > 0; --turn)
            QCoreApplication::processEvents();
        // Read from the view before the step; the model's edit for this step uses these positions.
        const qsizetype from = std::min(view.cursorPosition(), view.anchorPosition());
        const qsizetype to = std::max(view.cursorPosition(), view.anchorPosition());
        const qsizetype caret = view.cursorPosition();
        // Kept to tell whether the step changed the text, and so whether it goes on the undo
        // stack.
        const Model before = model;
        QString action;
        // Values 9 and 10 both reach the default branch, so undo and redo come up more often than
        // any other single action.
        switch (random.bounded(11)) {
        case 0:
            action = QLatin1String(moves[random.bounded(int(std::size(moves)))]);
            if (random.bounded(2))
                action.prepend(u"S+");
            run(box, action);
            break;
        case 1:
            action = u"select"_s;
            view.setSelection(interestingPosition(model, random),
                              interestingPosition(model, random));
            break;
        case 2: {
            static const QString typed[] = {u"x"_s, u"日"_s, u"\U0001F600"_s, u"\t"_s};
            const QString text = typed[random.bounded(int(std::size(typed)))];
            action = u"t:"_s + text;
            run(box, action);
            model.replace(from, to - from, modelOf(text));
            break;
        }
        case 3:
            action = random.bounded(2) ? u"Enter"_s : u"S+Enter"_s;
            run(box, action);
            // Enter and Shift+Enter both insert CR LF.
            model.replace(from, to - from, u"\r\n");
            break;
        case 4:
            action = u"Bksp"_s;
            run(box, action);
            if (from != to)
                model.erase(from, to - from);
            else if (caret > 0)
                model.erase(backspaceFrom(model, caret), caret - backspaceFrom(model, caret));
            break;
        case 5:
            action = u"Del"_s;
            run(box, action);
            if (from != to)
                model.erase(from, to - from);
            else if (caret < qsizetype(model.size()))
                model.erase(caret, deleteTo(model, caret) - caret);
            break;
        case 6:
            // Which word goes is the plain text box's business; that exactly it goes is ours.
            action = random.bounded(2) ? u"C+Bksp"_s : u"C+Del"_s;
            run(box, action);
            if (from != to)
                model.erase(from, to - from);
            else if (action == u"C+Bksp")
                model.erase(caret - (qsizetype(model.size()) - view.size()),
                            qsizetype(model.size()) - view.size());
            else
                model.erase(caret, qsizetype(model.size()) - view.size());
            break;
        case 7:
            action = random.bounded(2) ? u"cut"_s : u"copy"_s;
            // Cleared first; the clipboard is only compared when there was a selection to copy.
            clipboard->clear();
            run(box, action);
            if (from != to) {
                QCOMPARE(clipboard->text(), textOf(model.substr(from, to - from)));
                if (action == u"cut")
                    model.erase(from, to - from);
            }
            break;
        case 8: {
            const QString pasted = randomPieces(random, random.bounded(1, 4));
            clipboard->setText(pasted);
            action = u"paste"_s;
            run(box, action);
            model.replace(from, to - from, modelOf(pasted));
            break;
        }
        default: {
            // Redo comes up one time in three, undo two times in three.
            action = random.bounded(3) ? u"undo"_s : u"redo"_s;
            run(box, action);
            const Model now = modelOf(view.text());
            std::vector<Model> &source = action == u"undo" ? past : undone;
            std::vector<Model> &target = action == u"undo" ? undone : past;
            // If undo or redo changed nothing, the stacks stay as they are. Otherwise the new text
            // must be on the source stack, searched from its most recent end. Suppose `past` is
            // [A, B, C], the model is D and undo gives B: D and then C go onto `undone`, and
            // `past` is cut to [A].
            if (now != model) {
                auto found = std::find(source.rbegin(), source.rend(), now);
                QVERIFY2(found != source.rend(),
                         qPrintable(u"step %1: %2 gave a text never seen"_s.arg(step).arg(action)));
                target.push_back(model);
                for (auto later = source.rbegin(); later != found; ++later)
                    target.push_back(*later);
                source.erase(found.base() - 1, source.end());
                model = now;
            }
            break;
        }
        }
        // Any other change pushes the earlier text and clears the redo stack, as a new edit does.
        if (model != before && action != u"undo" && action != u"redo") {
            past.push_back(before);
            undone.clear();
        }
        QVERIFY2(view.text() == textOf(model),
                 qPrintable(
                     u"step %1 (%2) left a text that is not the model's"_s.arg(step).arg(action)));
        // Neither caret nor anchor may fall between CR and LF or between the halves of a surrogate
        // pair.
        for (const qsizetype pos : {view.cursorPosition(), view.anchorPosition()}) {
            QVERIFY(pos >= 0 && pos <= view.size());
            QVERIFY2(
                pos == 0 || pos == view.size() ||
                    !((model[pos - 1] == u'\r' && model[pos] == u'\n') ||
                      (QChar::isHighSurrogate(model[pos - 1]) &&
                       QChar::isLowSurrogate(model[pos]))),
                qPrintable(u"step %1 (%2) left a position inside a pair"_s.arg(step).arg(action)));
        }
        checkRows(view);
        // A failed `QCOMPARE` inside `checkRows` returns only from that function, so the failure
        // is checked here to stop and report the step.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(
                u"step %1 (%2) left rows unlike a fresh view's"_s.arg(step).arg(action)));
        if (saved)
            QVERIFY2(saved->first == textOf(saved->second),
                     qPrintable(u"step %1 (%2) changed a saved text"_s.arg(step).arg(action)));
    }
}

void tst_NoteView::exactWhileTheGapFollowsTheCaret_data()
{
    QTest::addColumn<QList<qsizetype>>("places");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("saving");

    // The document below repeats 10 units that hold 3 line ends; -1 is its end.
    const qsizetype middle = 1250000;
    QTest::newRow("letter at the start") << QList<qsizetype>{0} << u"t:x"_s << false;
    QTest::newRow("Enter in the middle") << QList<qsizetype>{middle} << u"Enter"_s << false;
    QTest::newRow("Backspace over CR LF in the middle")
        << QList<qsizetype>{middle + 4} << u"Bksp"_s << false;
    QTest::newRow("Backspace at the end") << QList<qsizetype>{-1} << u"Bksp"_s << false;
    QTest::newRow("caret moved on before the gap arrived")
        << QList<qsizetype>{0, middle + 7, -1, middle + 4} << u"Enter"_s << false;
    QTest::newRow("letter at the start while a save reads the text")
        << QList<qsizetype>{0} << u"t:x"_s << true;
}

// On a document larger than a turn's slice, so that keys find the gaps on their way.
void tst_NoteView::exactWhileTheGapFollowsTheCaret()
{
    QFETCH(QList<qsizetype>, places);
    QFETCH(QString, step);
    QFETCH(bool, saving);

    // The document is 2,500,000 code units with 750,000 line ends. `middle` is the start of a
    // unit, `middle + 4` follows its CR LF, and `middle + 7` follows its LF.
    const QString document = u"ab\r\ncd\nef\r"_s.repeated(250000);
    NoteView view;
    view.resize(300, 200);
    // A copy of its own, which nothing else shares.
    view.setText(QStringView(document).toString());
    // Taken before any edit, when the row tests a save.
    const QString saved = saving ? view.text() : QString();
    qsizetype caret = 0;
    // Each place moves the caret and then turns the event loop once, so that the gap can follow
    // it. The step then acts at the last place.
    for (const qsizetype place : places) {
        caret = place < 0 ? document.size() : place;
        view.setSelection(caret, caret);
        QCoreApplication::processEvents();
    }
    run(boxOf(view), step);

    Model expected = modelOf(document);
    if (step == u"Enter")
        expected.insert(caret, u"\r\n");
    else if (step == u"Bksp")
        expected.erase(backspaceFrom(expected, caret), caret - backspaceFrom(expected, caret));
    else
        expected.insert(caret, modelOf(step.mid(2)));
    // The text is checked across three further turns, so a later gap move that altered it would
    // show.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        QVERIFY(view.text() == textOf(expected));
    }
    // The document ends in CR, so it has 750,001 lines, each shorter than a row. Enter adds one
    // line; both Backspace rows remove a line end, and so one line.
    QCOMPARE(view.rowCount(), 750001 + (step == u"Enter") - (step == u"Bksp"));
    if (saving)
        QVERIFY(saved == document);
}

void tst_NoteView::faultsOfTheOldBox_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("expected");
    const QString longFirstLine =
        QString(1500, u'x') + u"\r\nsecond line\r\n"_s + QString(3000, u'z');
    // A caret of -1 leaves the caret where `setText` puts it.
    QTest::newRow("Ctrl+A, Backspace, Backspace with a first line over a row")
        << longFirstLine << -1 << QStringList{u"C+A"_s, u"Bksp"_s, u"Bksp"_s} << QString();
    // Shift+Down from the start selects the first row of the long line, so Delete removes
    // `noteRowLength` characters. Backspace at the very start then removes nothing.
    QTest::newRow("Ctrl+Home, Shift+Down, Delete, Backspace with a first line over a row")
        << longFirstLine << -1 << QStringList{u"C+Home"_s, u"S+D"_s, u"Del"_s, u"Bksp"_s}
        << longFirstLine.mid(noteRowLength);
    // Down reaches the start of "line2", and Shift+Down selects "line2\r\n", which the cut removes
    // whole.
    QTest::newRow("cut a CR LF line selected from its start")
        << u"line1\nline2\r\nline3"_s << -1 << QStringList{u"C+Home"_s, u"D"_s, u"S+D"_s, u"cut"_s}
        << u"line1\nline3"_s;
    // Down lands on the empty line, and Delete removes its CR LF as one.
    QTest::newRow("Delete on an empty CR LF line after an LF line")
        << u"a\n\r\nb"_s << -1 << QStringList{u"C+Home"_s, u"D"_s, u"Del"_s} << u"a\nb"_s;
    QTest::newRow("Enter inserts CR LF") << u"ab"_s << 1 << QStringList{u"Enter"_s} << u"a\r\nb"_s;
    QTest::newRow("Shift+Enter inserts CR LF, not a line separator")
        << u"ab"_s << 2 << QStringList{u"S+Enter"_s} << u"ab\r\n"_s;
    // The caret at `noteRowLength` sits just after " abc". Ctrl+Backspace removes "abc" and leaves
    // two spaces.
    QTest::newRow("Ctrl+Backspace at a row boundary of a long line")
        << QString(noteRowLength - 4, u'y') + u" abc more"_s << int(noteRowLength)
        << QStringList{u"C+Bksp"_s} << QString(noteRowLength - 4, u'y') + u"  more"_s;
    // The caret sits just before "abc". Ctrl+Delete removes "abc " and leaves " def".
    QTest::newRow("Ctrl+Delete at a row boundary of a long line")
        << QString(noteRowLength - 1, u'y') + u" abc def"_s << int(noteRowLength)
        << QStringList{u"C+Del"_s} << QString(noteRowLength - 1, u'y') + u" def"_s;
    // The caret lies between the last "y" and the "z", on a row edge; Backspace removes one "y".
    QTest::newRow("Backspace at a row boundary of a long line")
        << QString(noteRowLength, u'y') + u"z"_s << int(noteRowLength) << QStringList{u"Bksp"_s}
        << QString(noteRowLength - 1, u'y') + u"z"_s;
}

void tst_NoteView::faultsOfTheOldBox()
{
    QFETCH(QString, document);
    QFETCH(int, caret);
    QFETCH(QStringList, script);
    QFETCH(QString, expected);
    NoteView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setText(document);
    if (caret >= 0)
        view.setSelection(caret, caret);
    const Box box = boxOf(view);
    for (const QString &step : script)
        run(box, step);
    QCOMPARE(view.text(), expected);
}

void tst_NoteView::placesCharactersAsAPlainTextBox_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("tab stops") << u"a\tb\t\tc\n\tx\ty"_s;
    // Without wrapping, a plain text box shows a right-to-left line at the left too.
    QTest::newRow("right-to-left line") << u"abc\nשלום עולם\nx"_s;
    QTest::newRow("CJK") << u"日本語\n中文"_s;
}

// Where each caret stands, so the font, margin, tab stops and alignment are the plain box's.
void tst_NoteView::placesCharactersAsAPlainTextBox()
{
    QFETCH(QString, document);
    NoteView view;
    QPlainTextEdit edit;
    for (QAbstractScrollArea *box :
         {static_cast<QAbstractScrollArea *>(&view), static_cast<QAbstractScrollArea *>(&edit)}) {
        box->resize(400, 200);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box));
    }
    view.setText(document);
    edit.setPlainText(document);
    const Box ours = boxOf(view);
    const Box oracle = boxOf(edit);
    for (int pos = 0; pos <= document.size(); ++pos) {
        const QPoint got = ours.pointOf(pos);
        const QPoint expected = oracle.pointOf(pos);
        // A difference of up to 1 pixel across and 2 pixels down is accepted.
        QVERIFY2(std::abs(got.x() - expected.x()) <= 1 && std::abs(got.y() - expected.y()) <= 2,
                 qPrintable(u"position %1 at %2,%3, expected %4,%5"_s.arg(pos)
                                .arg(got.x())
                                .arg(got.y())
                                .arg(expected.x())
                                .arg(expected.y())));
    }
}

void tst_NoteView::takesTypedTextAsAPlainTextBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("letter") << u"x"_s << Qt::KeyboardModifiers();
    QTest::newRow("letter with Alt") << u"x"_s << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("AltGr as Ctrl+Alt") << u"@"_s << (Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("letter with Ctrl") << u"x"_s << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("letter with Ctrl+Shift") << u"X"_s << (Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("joiner with Ctrl+Shift")
        << u"\u200D"_s << (Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("private use") << u"\uE000"_s << Qt::KeyboardModifiers();
    QTest::newRow("outside the BMP") << u"\U0001F600"_s << Qt::KeyboardModifiers();
    QTest::newRow("tab") << u"\t"_s << Qt::KeyboardModifiers();
    QTest::newRow("control character") << u"\x01"_s << Qt::KeyboardModifiers();
    QTest::newRow("delete character") << u"\x7f"_s << Qt::KeyboardModifiers();
}

// Which key presses type their text, modifiers and all.
void tst_NoteView::takesTypedTextAsAPlainTextBox()
{
    QFETCH(QString, text);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    NoteView view;
    QPlainTextEdit edit;
    for (QAbstractScrollArea *box :
         {static_cast<QAbstractScrollArea *>(&view), static_cast<QAbstractScrollArea *>(&edit)}) {
        // The same event goes to both widgets; whatever text the plain box takes or ignores, the
        // view must do the same.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, modifiers, text);
        QApplication::sendEvent(box, &press);
    }
    QCOMPARE(view.text(), edit.toPlainText());
}

void tst_NoteView::longLinesScrollSideways()
{
    NoteView view;
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Shorter than a row, wider than the view.
    view.setText(QString(noteRowLength - 10, u'm') + u"\r\nshort"_s);
    // `grab()` paints the view, and the following turn of the event loop lets the scroll range
    // catch up.
    QVERIFY(!view.grab().isNull());
    QApplication::processEvents();
    QVERIFY(view.horizontalScrollBar()->maximum() > 0);
    QCOMPARE(view.rowCount(), 2);
    run(boxOf(view), u"End"_s);
    QVERIFY(view.horizontalScrollBar()->value() > 0);
    QVERIFY(view.viewport()->rect().contains(view.cursorRect(view.cursorPosition()).center()));
}

// The end of a long line's first row is where its second starts: after End, the caret stays
// on the first row for Home, End and Up.
void tst_NoteView::endStaysOnItsRow()
{
    NoteView view;
    view.resize(300, 200);
    view.setText(QString(3000, u'm'));
    const Box box = boxOf(view);
    // End stops at the end of the first row, a second End stays there, and Up has no row above to
    // go to. Shift+Home then selects back to 0, leaving the anchor at `noteRowLength`.
    const std::pair<QString, qsizetype> steps[] = {
        {u"End"_s, noteRowLength}, {u"Home"_s, 0},          {u"End"_s, noteRowLength},
        {u"End"_s, noteRowLength}, {u"U"_s, noteRowLength}, {u"S+Home"_s, 0}};
    for (const auto &[step, expected] : steps) {
        run(box, step);
        QCOMPARE(view.cursorPosition(), expected);
    }
    QCOMPARE(view.anchorPosition(), noteRowLength);
}

void tst_NoteView::aPastedLongLineShowsInRows()
{
    // As long as the 5 MB one-line page.
    constexpr qsizetype length = 5071784;
    QGuiApplication::clipboard()->setText(QString(length, u'p'));
    NoteView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setText(u"a\r\n"_s);
    // The caret goes on the empty last line, after "a\r\n".
    view.setSelection(3, 3);
    const Box box = boxOf(view);
    run(box, u"paste"_s);
    // One row for "a", plus the pasted line split into rows, rounded up.
    QCOMPARE(view.rowCount(), 1 + (length + noteRowLength - 1) / noteRowLength);
    run(box, u"t:q"_s);
    // 3 for "a\r\n", then the pasted text, then the typed "q".
    QCOMPARE(view.size(), 3 + length + 1);
    QCOMPARE(view.text().back(), u'q');
    QVERIFY(!view.grab().isNull());
    // The view has scrolled down to follow the caret at the end.
    QVERIFY(view.verticalScrollBar()->value() > 0);
}

void tst_NoteView::theWheelScrolls()
{
    NoteView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setText(u"line\r\n"_s.repeated(300));
    QCOMPARE(view.verticalScrollBar()->value(), 0);
    // An angle delta of -120 is one notch of the wheel downward.
    QWheelEvent wheel(QPointF(50, 50), view.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &wheel);
    QVERIFY(view.verticalScrollBar()->value() > 0);
}

void tst_NoteView::middleClickPastesTheSelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Middle-click pasting needs a primary selection, which not every platform has.
    if (!clipboard->supportsSelection())
        QSKIP("this platform has no primary selection");
    NoteView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setText(u"one\r\ntwo"_s);
    const Box box = boxOf(view);
    run(box, u"drag:0-5"_s);
    QCOMPARE(clipboard->text(QClipboard::Selection), u"one\r\n"_s);
    // Position 8 lies past the end of "one\ntwo", so `pointOf` stops at the raw end and the paste
    // lands after "two".
    QTest::mouseClick(view.viewport(), Qt::MiddleButton, {}, box.pointOf(8));
    QCOMPARE(view.text(), u"one\r\ntwoone\r\n"_s);
}

QTEST_MAIN(tst_NoteView)
#include "tst_note_view.moc"
