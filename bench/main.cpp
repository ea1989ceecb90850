/*
 * Dispatches on argv: the "child" forms run one measurement and return its exit status, "serve"
 * only serves the documents, and anything else runs the full benchmark with the remaining
 * arguments.
 */
#include "driver.h"
#include "keystrokes.h"
#include "note_view_timing.h"
#include "responsiveness.h"
#include "retrieve_timing.h"
#include "startup.h"
#include "text_buffer_timing.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstring>

// Without arguments, the whole benchmark. "serve" serves the documents for profiling; the
// "child ..." forms are the measurements, each run in a fresh process.
int main(int argc, char *argv[])
{
    // Read before anything else so the start-up children can measure from process entry.
    const auto start = std::chrono::steady_clock::now();
    // Children are dispatched before any QCoreApplication exists, because the keystroke children
    // build their own QApplication and a process may hold only one application object.
    if (argc >= 3 && std::strcmp(argv[1], "child") == 0) {
        const QByteArray what = argv[2];
        if (what == "startup-ours")
            return timeOurStartup(argc, argv, start);
        if (what == "startup-bare")
            return timeBareStartup(argc, argv, start);
        if (what == "buffer")
            return timeTextBuffer();
        if (what == "view")
            return timeNoteView(argc, argv);
        if (what == "view-floor")
            return timeNoteViewFloor(argc, argv);
        const QString url = argc > 3 ? QString::fromUtf8(argv[3]) : QString();
        if (what == "ours")
            return timeOurRetrieve(argc, argv, url);
        // The floor forms need the charset as argv[4]; without it they fall through to the
        // unknown-child error and exit status 2.
        if (what == "floor" && argc > 4)
            return timeFloorRetrieve(argc, argv, url, argv[4]);
        if (what == "keys-ours")
            return timeOurKeystrokes(argc, argv, url);
        if (what == "keys-floor" && argc > 4)
            return timeFloorKeystrokes(argc, argv, url, argv[4]);
        if (what == "responsiveness")
            return measureResponsiveness(argc, argv, url);
        std::fprintf(stderr, "unknown child %s\n", what.constData());
        return 2;
    }
    QCoreApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "serve") == 0)
        return serveDocuments();
    // mid(1) drops the program path from the arguments.
    return runBenchmarks(QCoreApplication::arguments().mid(1));
}
