/*
 * Retrieves a document while a 10 ms precise timer logs tick times on the GUI thread. The note
 * view's textChanged arms a paint watcher, and the first paint after it quits the event loop. The
 * tick log is then cut at the assignment time to find the longest gap during the transfer, and
 * read up to the paint to find the longest stall overall.
 */
#include "responsiveness.h"

#include "form_fixture.h"
#include "paint_watcher.h"
#include "platform/curl/curl_inet.h"
#include "platform/transfer/curl_library.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <vector>

int measureResponsiveness(int &argc, char **argv, const QString &url)
{
    // Declared first, so it outlives the application and the window built after it.
    const CurlLibrary curl;
    QApplication app(argc, argv);
    const std::unique_ptr<FormFixture> shown = shownForm(url);
    if (!shown)
        return 1;
    FormFixture &form = *shown;

    QElapsedTimer clock;
    std::vector<qint64> ticks;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] { ticks.push_back(clock.nsecsElapsed()); });

    qint64 assignedAt = -1;
    qint64 shownAt = -1;
    auto *watcher = new PaintWatcher(*form.txtNote()->viewport(), [&] {
        shownAt = clock.nsecsElapsed();
        QCoreApplication::quit();
    });
    // Arming only when the text changes keeps earlier paints, such as the progress dialog's, from
    // ending the run.
    QObject::connect(form.txtNote(), &NoteView::textChanged, watcher, [&] {
        assignedAt = clock.nsecsElapsed();
        watcher->arm();
    });
    // Runs once exec has started, so the clock, the ticks and the click all begin inside the event
    // loop.
    QTimer::singleShot(0, &app, [&] {
        clock.start();
        ticks.push_back(0);
        tick.start();
        form.Command1()->click();
        // Any message box shown during the click counts as a failed retrieve and ends the run with
        // status 1.
        if (!form.messages->shown.isEmpty())
            QCoreApplication::exit(1);
    });
    if (QCoreApplication::exec() != 0 || assignedAt < 0) {
        std::fprintf(stderr, "the document was not retrieved\n");
        return 1;
    }

    qint64 transferGap = 0;
    qint64 gapEnd = 0;
    qint64 lastTick = 0;
    // Only ticks up to the assignment count, and gaps are measured from the zero tick pushed at
    // the click. For example, ticks at 0, 10, 45 and 55 ms with the assignment at 50 give a 35 ms
    // gap ending at 45, and lastTick stays 45.
    for (const qint64 at : ticks) {
        if (at > assignedAt)
            break;
        if (at - lastTick > transferGap) {
            transferGap = at - lastTick;
            gapEnd = at;
        }
        lastTick = at;
    }
    // The longest stall of all: between any two ticks before the text was shown, or from the
    // last of them until it was.
    qint64 stall = 0;
    qint64 previous = 0;
    for (const qint64 at : ticks) {
        if (at > shownAt)
            break;
        stall = qMax(stall, at - previous);
        previous = at;
    }
    // Closes the final stretch, from the last tick before the paint until the paint ended.
    stall = qMax(stall, shownAt - previous);
    std::printf("transfer_gap_ms=%.3f\ntransfer_gap_end_ms=%.3f\nassignment_ms=%.3f\n"
                "stall_ms=%.3f\ntotal_ms=%.3f\n",
                double(transferGap) / 1e6, double(gapEnd) / 1e6, double(shownAt - lastTick) / 1e6,
                double(stall) / 1e6, double(shownAt) / 1e6);
    return 0;
}
