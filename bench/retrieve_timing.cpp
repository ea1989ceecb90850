/*
 * Times a retrieve from its start to the first paint of the box after its text changed, for
 * Quibbet's window and for a bare libcurl fetch feeding a QPlainTextEdit. Both go through
 * timeUntilShown. It starts the clock and runs the fill from a zero-delay timer inside the event
 * loop, and arms a paint watcher on textChanged. It quits at that paint, or fails after a time
 * limit, then prints the time and the peak resident memory.
 */
#include "retrieve_timing.h"

#include "floor_fetch.h"
#include "form_fixture.h"
#include "note_box.h"
#include "paint_watcher.h"
#include "peak_memory.h"
#include "platform/curl/curl_inet.h"
#include "platform/transfer/curl_library.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTimer>

#include <curl/curl.h>

#include <cstdio>
#include <functional>

namespace {

// 300000 ms is five minutes.
constexpr int giveUpMs = 300000;

// Starts the clock, runs fill, and stops it at the end of the first paint of the box after
// its text changed. fill returns why it failed, or nothing. Box is the window's note view or
// the floor's bare text box.
template <typename Box> int timeUntilShown(Box &box, const std::function<QString()> &fill)
{
    QElapsedTimer clock;
    double ms = 0;
    auto *watcher = new PaintWatcher(*box.viewport(), [&ms, &clock] {
        ms = double(clock.nsecsElapsed()) / 1e6;
        QCoreApplication::quit();
    });
    // Arming on textChanged means only a paint of the new text stops the clock.
    QObject::connect(&box, &Box::textChanged, watcher, &PaintWatcher::arm);

    QString failure;
    QTimer::singleShot(0, &box, [&] {
        clock.start();
        // The fill runs inside this slot, so for the floor the whole blocking fetch, decode and
        // setPlainText fall within the timing.
        failure = fill();
        if (!failure.isEmpty())
            QCoreApplication::exit(1);
    });
    // A nonempty failure, from the fill or from this limit, exits with status 1 and is printed to
    // stderr.
    QTimer::singleShot(giveUpMs, &box, [&failure] {
        failure = QStringLiteral("the text was not shown in time");
        QCoreApplication::exit(1);
    });
    if (QCoreApplication::exec() != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    // peak_kib is VmHWM read at this moment, or 0 if it cannot be read.
    std::printf("ms=%.3f\npeak_kib=%lld\n", ms, peakResidentKiB());
    return 0;
}

} // namespace

int timeOurRetrieve(int &argc, char **argv, const QString &url)
{
    // Declared before the application, so it is destroyed after it.
    const CurlLibrary curl;
    QApplication app(argc, argv);
    const std::unique_ptr<FormFixture> shown = shownForm(url);
    if (!shown)
        return 1;
    FormFixture &form = *shown;
    return timeUntilShown(*form.txtNote(), [&form] {
        form.Command1()->click();
        const auto &boxes = form.messages->shown;
        // The last message box's prompt and title become the failure text, and no box means
        // success.
        return boxes.isEmpty() ? QString()
                               : boxes.last().prompt + QStringLiteral(": ") + boxes.last().title;
    });
}

int timeFloorRetrieve(int &argc, char **argv, const QString &url, const QByteArray &charset)
{
    // The floor sets up libcurl's global state itself and pairs it with curl_global_cleanup before
    // returning.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QApplication app(argc, argv);
    QPlainTextEdit box;
    shapeLikeNote(box);
    box.show();
    if (!waitForPaint(box))
        return 1;
    const int status = timeUntilShown(box, [&box, &url, &charset] {
        QByteArray bytes = fetchWithBareCurl(url.toUtf8());
        if (bytes.isEmpty())
            return QStringLiteral("the bare transfer failed");
        QStringDecoder decoder(charset.constData());
        const QString text = decoder.decode(bytes);
        // Frees the raw bytes before setPlainText, so they are not resident alongside the widget's
        // copy of the text.
        bytes = QByteArray();
        box.setPlainText(text);
        return QString();
    });
    curl_global_cleanup();
    return status;
}
