/*
 * Times keystrokes in two GUI children: one shows the page in the application's own form and
 * NoteView, the other in a plain QPlainTextEdit sized by shapeLikeNote. Both hand
 * typeAtThreePlaces a box and a caret-placing callback. It waits for the caret move to paint, then
 * times each of 10 keys with timeKey, which posts a press and a release and runs a local event
 * loop until a PaintWatcher on the viewport calls back.
 */
#include "keystrokes.h"

#include "floor_fetch.h"
#include "form_fixture.h"
#include "note_box.h"
#include "paint_watcher.h"
#include "platform/transfer/curl_library.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int keysPerPlace = 10;

// From posting one key until the end of the paint pass that shows it.
double timeKey(QAbstractScrollArea &box)
{
    QEventLoop loop;
    QElapsedTimer clock;
    double ms = -1;
    // The callback records the elapsed time and ends the loop; ms stays -1 if the 120 s timer ends
    // it first.
    auto *watcher = new PaintWatcher(*box.viewport(), [&] {
        ms = double(clock.nsecsElapsed()) / 1e6;
        loop.quit();
    });
    watcher->arm();
    clock.start();
    QCoreApplication::postEvent(
        &box, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    QCoreApplication::postEvent(
        &box, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    delete watcher;
    return ms;
}

// placeCaret puts the caret at a fraction of the text and shows it.
int typeAtThreePlaces(QAbstractScrollArea &box, const std::function<void(double)> &placeCaret)
{
    const char *const names[] = {"start", "middle", "end"};
    const double places[] = {0, 0.5, 1};
    for (int place = 0; place < 3; ++place) {
        placeCaret(places[place]);
        // Waits for the paint of the caret move first, so that paint is not counted against the
        // first key.
        box.viewport()->update();
        if (!waitForPaint(*box.viewport(), 120000))
            return 1;
        std::vector<double> ms;
        for (int key = 0; key < keysPerPlace; ++key) {
            // Each key types an x, so later places are measured in text that already holds the
            // earlier keys.
            ms.push_back(timeKey(box));
            if (ms.back() < 0)
                return 1;
        }
        // With 10 keys, the median is the mean of the 5th and 6th smallest times, at indices 4 and
        // 5.
        std::sort(ms.begin(), ms.end());
        std::printf("%s_median_ms=%.3f\n%s_worst_ms=%.3f\n", names[place],
                    (ms[keysPerPlace / 2 - 1] + ms[keysPerPlace / 2]) / 2, names[place], ms.back());
    }
    return 0;
}

} // namespace

int timeOurKeystrokes(int &argc, char **argv, const QString &url)
{
    const CurlLibrary curl;
    QApplication app(argc, argv);
    const std::unique_ptr<FormFixture> shown = shownForm(url);
    if (!shown)
        return 1;
    shown->Command1()->click();
    // Fails if the form recorded any message or the note never paints.
    if (!shown->messages->shown.isEmpty() || !waitForPaint(*shown->txtNote()->viewport()))
        return 1;
    NoteView &note = *shown->txtNote();
    note.setFocus();
    return typeAtThreePlaces(note, [&note](double place) {
        // Example: a size of 1000 and place 0.5 give an empty selection at 500.
        const auto pos = qsizetype(double(note.size()) * place);
        note.setSelection(pos, pos);
    });
}

int timeFloorKeystrokes(int &argc, char **argv, const QString &url, const QByteArray &charset)
{
    const CurlLibrary curl;
    QApplication app(argc, argv);
    QPlainTextEdit box;
    shapeLikeNote(box);
    box.show();
    const QByteArray bytes = fetchWithBareCurl(url.toUtf8());
    if (bytes.isEmpty() || !waitForPaint(box))
        return 1;
    QStringDecoder decoder(charset.constData());
    box.setPlainText(decoder.decode(bytes));
    if (!waitForPaint(*box.viewport(), 120000))
        return 1;
    box.setFocus();
    return typeAtThreePlaces(box, [&box](double place) {
        QTextCursor cursor(box.document());
        // characterCount includes the document's closing paragraph separator, so subtracting 1
        // makes place 1 land just after the last character.
        cursor.setPosition(int((box.document()->characterCount() - 1) * place));
        box.setTextCursor(cursor);
        box.ensureCursorVisible();
    });
}
