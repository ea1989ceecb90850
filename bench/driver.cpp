/*
 * Drives the benchmark from the parent process. makeCases builds the documents once, and
 * runBenchmarks routes them on an HttpFixture. Each measurement function then spawns this same
 * program as children through runChild, which parses their "name=value" output into a Figures map.
 * Retrieval and start-up alternate ours and the reference run rep by rep. Every table reports
 * medians over the reps that succeeded, marked ok or OVER against the constants at the top.
 * serveDocuments sets up the same routes but only prints the URLs and blocks.
 */
#include "driver.h"

#include "bench_documents.h"
#include "compressed_bodies.h"
#include "http_fixture.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype MiB = qsizetype(1) << 20;
// Ratio limits compare ours to the floor or bare run and pass when the ratio is at most the value,
// so with timeTarget 1.15 a run of 115 ms against a floor of 100 ms passes. gapTarget and the key
// targets are milliseconds, and gapTarget passes only below its value.
constexpr double timeTarget = 1.15;
constexpr double memoryTarget = 1.25;
constexpr double gapTarget = 100;
constexpr double startupTarget = 1.3;
constexpr double keyMedianTarget = 16;
constexpr double keyWorstTarget = 50;

// One retrieval scenario: the label used for --only filtering and printing, the route path on the
// fixture, and the reply served there.
struct Case {
    QString name;
    QByteArray path;
    HttpReply reply;
    // What the floor decodes with: the document's charset, known in advance.
    QByteArray charset;
};

QList<Case> makeCases()
{
    const QByteArray utf8 = "text/html; charset=utf-8";
    // Kept so the gzip case compresses exactly the bytes served at /lines-10.
    const QByteArray html10 = multiLineHtml(10 * MiB);
    // Nothing declares this one's encoding, so the whole page is scanned for a late <meta>.
    QByteArray undeclared50 = multiLineHtml(50 * MiB);
    // Removes the meta charset the generator writes; the Content-Type of this case names no
    // charset either.
    undeclared50.replace(QByteArrayView("<meta charset=\"utf-8\">"), QByteArrayView());
    // Ten cases; the last field of each is what the floor child receives as its charset argument.
    return {
        {u"1 MB, multi-line"_s, "/lines-1", HttpReply::document(multiLineHtml(MiB), utf8), "utf-8"},
        {u"10 MB, multi-line"_s, "/lines-10", HttpReply::document(html10, utf8), "utf-8"},
        {u"50 MB, multi-line"_s, "/lines-50", HttpReply::document(multiLineHtml(50 * MiB), utf8),
         "utf-8"},
        {u"50 MB, undeclared"_s, "/undeclared-50", HttpReply::document(undeclared50, "text/html"),
         "utf-8"},
        {u"1 MB, one line"_s, "/minified-1", HttpReply::document(singleLineHtml(MiB), utf8),
         "utf-8"},
        {u"5 MB, one line"_s, "/minified-5", HttpReply::document(singleLineHtml(5 * MiB), utf8),
         "utf-8"},
        {u"10 MB, windows-1251"_s, "/cp1251-10",
         HttpReply::document(cyrillicHtml(10 * MiB), "text/html; charset=windows-1251"),
         "windows-1251"},
        {u"10 MB, Shift_JIS"_s, "/shift-jis-10",
         HttpReply::document(japaneseHtml(10 * MiB), "text/html; charset=shift_jis"), "shift_jis"},
        {u"10 MB, EUC-KR"_s, "/euc-kr-10",
         HttpReply::document(koreanHtml(10 * MiB), "text/html; charset=euc-kr"), "euc-kr"},
        {u"10 MB, gzip"_s, "/gzip-10",
         HttpReply::document(gzipped(html10), utf8).header("Content-Encoding", "gzip"), "utf-8"},
    };
}

// The 50 MB page again, in 200 pieces of 256 KiB one every 12 ms: about 2.5 seconds.
HttpReply slowDocument(const QList<Case> &cases)
{
    // Finds the 50 MB case by path and drips a copy of its reply, so the slow route serves the
    // same bytes and the original route is left as it was.
    for (const Case &c : cases)
        if (c.path == "/lines-50")
            return HttpReply(c.reply).drip(256 * 1024, 12ms);
    // If the path is missing, the slow route gets a default-constructed reply.
    return {};
}

using Figures = QMap<QByteArray, double>;

// The steady clock is the system's monotonic clock, the same in every process.
qint64 nanosecondsNow()
{
    // Children report an at_ns reading from the same clock, and runChild subtracts its own start
    // reading from it.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs this program with arguments and reads the "name=value" lines that it prints.
bool runChild(const QStringList &arguments, Figures &figures)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A platform the caller already set wins; otherwise children render offscreen and need no
    // display.
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    // Taken before start, so from_spawn_ms includes process creation and loading.
    const qint64 startedNs = nanosecondsNow();
    child.start(QCoreApplication::applicationFilePath(), QStringList{u"child"_s} + arguments);
    // Waits with no time limit; a crash or a nonzero exit counts as failure and leaves figures as
    // they were.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        // Qt's warnings on the way are noise unless the child failed.
        std::fprintf(stderr, "child %s failed:\n%s\n", qPrintable(arguments.join(u' ')),
                     child.readAllStandardError().constData());
        return false;
    }
    figures.clear();
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            figures.insert(line.left(equals), line.mid(equals + 1).toDouble());
    }
    // Example: a start at 1,000,000,000 ns and a child reporting at_ns=1,250,000,000 give
    // from_spawn_ms 250.
    if (figures.contains("at_ns"))
        figures.insert("from_spawn_ms", (figures.value("at_ns") - double(startedNs)) / 1e6);
    return true;
}

double median(QList<double> values)
{
    // Empty input gives 0, which is what the tables show when every rep of a case failed.
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    // Takes the list by value so sorting leaves the caller's list alone; {4, 1, 3, 2} sorts to 1,
    // 2, 3, 4 and gives (2 + 3) / 2 = 2.5, while an odd count returns the middle element.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

const char *verdict(double ratio, double target)
{
    // A ratio exactly at the target still passes.
    return ratio <= target ? "ok" : "OVER";
}

void printMachine(int reps)
{
    QProcess lscpu;
    // If lscpu is absent or prints no "Model name:" line, the model stays empty and the header
    // shows an empty name.
    lscpu.start(QStringLiteral("lscpu"), {});
    lscpu.waitForFinished();
    QByteArray model;
    for (const QByteArray &line : lscpu.readAllStandardOutput().split('\n'))
        if (line.startsWith("Model name:"))
            model = line.mid(11).trimmed();
    std::printf("machine: %s, %d cores, %s; Qt %s; medians of %d alternating runs\n\n",
                model.constData(), QThread::idealThreadCount(),
                qPrintable(QSysInfo::prettyProductName()), qVersion(), reps);
}

bool selected(const QString &only, const QString &name)
{
    // An empty filter selects everything; otherwise the match is a case-insensitive substring, so
    // --only mb matches every retrieval case.
    return only.isEmpty() || name.contains(only, Qt::CaseInsensitive);
}

void runRetrieveCases(HttpFixture &server, const QList<Case> &cases, int reps, const QString &only)
{
    bool headed = false;
    for (const Case &c : cases) {
        if (!selected(only, c.name))
            continue;
        // std::exchange returns the old value, so the header prints once and only when some case
        // is selected.
        if (!std::exchange(headed, true))
            std::printf("%-22s %10s %10s %6s     %9s %9s %6s\n", "document", "ours ms", "floor ms",
                        "ratio", "ours MiB", "floor MiB", "ratio");
        const QString url = server.url(c.path);
        QList<double> ourMs, floorMs, ourKiB, floorKiB;
        for (int rep = 0; rep < reps; ++rep) {
            Figures ours, floor;
            // Alternating which goes first spreads any drift of the machine over both.
            const bool oursFirst = rep % 2 == 0;
            bool fine = true;
            if (oursFirst)
                fine = runChild({u"ours"_s, url}, ours);
            // The floor child gets the charset known in advance; if the first child failed, the
            // second is not started.
            fine = fine && runChild({u"floor"_s, url, QString::fromLatin1(c.charset)}, floor);
            if (!oursFirst)
                fine = fine && runChild({u"ours"_s, url}, ours);
            // A failed rep adds nothing, so the medians cover the successful reps only.
            if (!fine)
                continue;
            ourMs += ours.value("ms");
            floorMs += floor.value("ms");
            ourKiB += ours.value("peak_kib");
            floorKiB += floor.value("peak_kib");
        }
        // Ratios above 1 mean ours took longer or used more memory than the floor.
        const double timeRatio = median(ourMs) / median(floorMs);
        const double memoryRatio = median(ourKiB) / median(floorKiB);
        // Memory arrives in KiB and is printed in MiB by dividing by 1024.
        std::printf("%-22s %10.1f %10.1f %6.2f %-4s %9.1f %9.1f %6.2f %s\n", qPrintable(c.name),
                    median(ourMs), median(floorMs), timeRatio, verdict(timeRatio, timeTarget),
                    median(ourKiB) / 1024, median(floorKiB) / 1024, memoryRatio,
                    verdict(memoryRatio, memoryTarget));
        std::fflush(stdout);
    }
}

void runResponsiveness(HttpFixture &server, int reps)
{
    QList<double> transfer, assignment, total, stall;
    double worstGap = 0;
    double worstGapEnd = 0;
    for (int rep = 0; rep < reps; ++rep) {
        Figures figures;
        // Uses the dripped route, so the child's figures cover a transfer spread over seconds.
        if (!runChild({u"responsiveness"_s, server.url("/slow-50")}, figures))
            continue;
        transfer += figures.value("transfer_gap_ms");
        assignment += figures.value("assignment_ms");
        total += figures.value("total_ms");
        stall += figures.value("stall_ms");
        // Keeps the end time from the same run as the largest transfer gap, so the printed worst
        // gap and its end point belong together.
        if (transfer.last() > worstGap) {
            worstGap = transfer.last();
            worstGapEnd = figures.value("transfer_gap_end_ms");
        }
    }
    std::printf("\nresponsiveness, 50 MB arriving over about 2.5 s (%d runs):\n",
                int(total.size()));
    // The gap verdict judges the worst run, while the stall verdict below judges the median.
    std::printf("  longest gap between GUI events during the transfer: median %.1f ms, worst "
                "%.1f ms (ending %.0f ms after the click)  %s (target < %.0f ms)\n",
                median(transfer), worstGap, worstGapEnd, worstGap < gapTarget ? "ok" : "OVER",
                gapTarget);
    // Dereferencing max_element of an empty list is undefined, so the worst stall prints 0 when no
    // run succeeded.
    std::printf("  longest stall of the GUI thread from the click until shown: median %.1f ms, "
                "worst %.1f ms  %s (target < %.0f ms)\n",
                median(stall), stall.isEmpty() ? 0 : *std::max_element(stall.begin(), stall.end()),
                median(stall) < gapTarget ? "ok" : "OVER", gapTarget);
    std::printf("  the note box taking the text until shown (takeText and the first paint): "
                "median %.1f ms\n",
                median(assignment));
    std::printf("  click until shown: median %.1f ms\n", median(total));
    std::fflush(stdout);
}

// One run each of ours and the floor per one-line document: 10 keys at each place are the
// samples, and the floor takes seconds a key.
void runKeystrokes(HttpFixture &server, const QList<Case> &cases, const QString &only)
{
    bool headed = false;
    for (const Case &c : cases) {
        // Only the one-line cases run here; matching against the name plus " keystrokes" lets
        // --only keystrokes select all of them.
        if (!c.name.contains(u"one line"_s) || !selected(only, c.name + u" keystrokes"_s))
            continue;
        if (!std::exchange(headed, true))
            std::printf("\nkeystrokes, key press until painted, median / worst of 10 keys (target "
                        "%.0f / %.0f ms):\n  %-22s %-7s %18s %20s\n",
                        keyMedianTarget, keyWorstTarget, "document", "place", "ours ms",
                        "floor ms");
        Figures ours, floor;
        const QString url = server.url(c.path);
        // A single run of each, not reps; if either child fails, the case prints nothing.
        if (!runChild({u"keys-ours"_s, url}, ours) ||
            !runChild({u"keys-floor"_s, url, QString::fromLatin1(c.charset)}, floor))
            continue;
        for (const char *place : {"start", "middle", "end"}) {
            const QByteArray key = place;
            // This local median shadows the median function for the rest of the loop body.
            const double median = ours.value(key + "_median_ms");
            const double worst = ours.value(key + "_worst_ms");
            // The verdict judges only ours, against both key targets; the floor's figures are
            // printed for comparison.
            std::printf("  %-22s %-7s %8.1f / %7.1f %9.1f / %8.1f %s\n", qPrintable(c.name), place,
                        median, worst, floor.value(key + "_median_ms"),
                        floor.value(key + "_worst_ms"),
                        median <= keyMedianTarget && worst <= keyWorstTarget ? "ok" : "OVER");
        }
        std::fflush(stdout);
    }
}

void runStartup(int reps)
{
    QList<double> ourMs, bareMs, ourSpawn, bareSpawn;
    for (int rep = 0; rep < reps; ++rep) {
        Figures ours, bare;
        // Alternates which child starts first, as the retrieval cases do.
        const bool oursFirst = rep % 2 == 0;
        bool fine = true;
        if (oursFirst)
            fine = runChild({u"startup-ours"_s}, ours);
        fine = fine && runChild({u"startup-bare"_s}, bare);
        if (!oursFirst)
            fine = fine && runChild({u"startup-ours"_s}, ours);
        if (!fine)
            continue;
        ourMs += ours.value("ms");
        bareMs += bare.value("ms");
        // from_spawn_ms exists only when the child printed at_ns; otherwise value returns 0.
        ourSpawn += ours.value("from_spawn_ms");
        bareSpawn += bare.value("from_spawn_ms");
    }
    const double ratio = median(ourMs) / median(bareMs);
    // Two ratios: one from application creation, which the child times itself, and one from spawn,
    // which adds process start-up.
    const double spawnRatio = median(ourSpawn) / median(bareSpawn);
    std::printf("\nstart-up to the first painted window (%d runs each):\n", int(ourMs.size()));
    std::printf("  %-38s %8s %8s %6s\n", "", "ours ms", "bare ms", "ratio");
    std::printf("  %-38s %8.1f %8.1f %6.2f %s\n", "QApplication creation to first paint",
                median(ourMs), median(bareMs), ratio, verdict(ratio, startupTarget));
    std::printf("  %-38s %8.1f %8.1f %6.2f %s\n", "process spawn to first paint", median(ourSpawn),
                median(bareSpawn), spawnRatio, verdict(spawnRatio, startupTarget));
    std::fflush(stdout);
}

} // namespace

void runTextBuffer(int reps)
{
    // Each figure name collects one value per run, and at() takes the median of that list; a name
    // that was never printed gives an empty list and so 0.
    QMap<QByteArray, QList<double>> runs;
    Figures figures;
    for (int rep = 0; rep < reps; ++rep) {
        // Any failed run abandons the whole section without printing.
        if (!runChild({u"buffer"_s}, figures))
            return;
        for (auto figure = figures.cbegin(); figure != figures.cend(); ++figure)
            runs[figure.key()] << figure.value();
    }
    const auto at = [&](const QByteArray &name) { return median(runs.value(name)); };
    std::printf("\ntext buffer, the 50 MB page (%.0f lines, %.0f UTF-16 units; %d runs):\n",
                at("lines"), at("chars"), reps);
    std::printf("  building the line index: %.1f ms; copying the whole text: %.1f ms\n",
                at("build_ms"), at("copy_ms"));
    std::printf("  one character inserted %d times, median / worst ms:", 1000);
    for (const char *place : {"start", "middle", "end"})
        std::printf(" %s %.4f / %.2f;", place, at(QByteArray(place) + "_median_ms"),
                    at(QByteArray(place) + "_worst_ms"));
    std::printf("\n  lineOf at random %.0f ns, lineStart at random %.0f ns\n", at("line_of_ns"),
                at("line_start_ns"));
    std::printf("  resident memory against the text's UTF-16 size: peak while building %.3f, "
                "built %.3f, after the inserts %.3f\n",
                at("memory_peak_built"), at("memory_built"), at("memory_edited"));
}

void runNoteView(int reps)
{
    // The shown target is a fraction of the floor's time: 0.05 means ours must appear within 5 ms
    // when the bare QPlainTextEdit takes 100 ms.
    constexpr double shownTarget = 0.05;
    constexpr double stallTarget = 20;
    constexpr double viewMemoryTarget = 1.15;
    constexpr double holdTarget = 50;
    std::printf("\nnote view alone, outside the window, against a bare QPlainTextEdit's "
                "setPlainText (%d runs; targets: shown %.2f x, stall %.0f ms, keys %.0f / %.0f "
                "ms, memory %.2f x, holds %.0f ms):\n",
                reps, shownTarget, stallTarget, keyMedianTarget, keyWorstTarget, viewMemoryTarget,
                holdTarget);
    // Each name is passed to both children and selects the document; the label is only printed.
    for (const auto &[name, label] :
         {std::pair{"page", "the 50 MB page"}, std::pair{"line", "the 5 MB one-line page"},
          std::pair{"lines2mi", "2 Mi lines of 63"}, std::pair{"lines5mi", "5 Mi lines of 40"}}) {
        QMap<QByteArray, QList<double>> runs;
        Figures view, floor;
        for (int rep = 0; rep < reps; ++rep) {
            // Both children must succeed for a rep to count; view and floor are reused across
            // reps, and a failed rep is skipped before either is read.
            if (!runChild({u"view"_s, QString::fromLatin1(name)}, view) ||
                !runChild({u"view-floor"_s, QString::fromLatin1(name)}, floor))
                continue;
            for (auto figure = view.cbegin(); figure != view.cend(); ++figure)
                runs[figure.key()] << figure.value();
            // Only the floor's shown time is kept, under its own key so it cannot collide with the
            // view's shown_ms.
            runs["floor_shown_ms"] << floor.value("shown_ms");
        }
        // If no rep succeeded, runs is empty and this document is skipped entirely.
        if (runs.isEmpty())
            continue;
        const auto at = [&](const QByteArray &key) { return median(runs.value(key)); };
        const auto ok = [](bool met) { return met ? "ok" : "OVER"; };
        // Example: ours at 3 ms against a floor of 120 ms gives 0.025, within 0.05.
        const double shownRatio = at("shown_ms") / at("floor_shown_ms");
        std::printf("  %s (%.0f lines, %.0f UTF-16 units):\n", label, at("lines"), at("chars"));
        std::printf("    shown %.1f ms, floor %.1f ms, %.3f x %s; longest stall %.1f ms %s; "
                    "peak memory %.3f x the text %s (%.3f above a view that had shown no text)\n",
                    at("shown_ms"), at("floor_shown_ms"), shownRatio, ok(shownRatio <= shownTarget),
                    at("stall_ms"), ok(at("stall_ms") <= stallTarget), at("memory"),
                    ok(at("memory") <= viewMemoryTarget), at("memory_above_bare"));
        std::printf(
            "    a key typed until painted, median / worst ms (paused: the first key 150 ms "
            "after the caret moved):");
        // Each place has its own median and worst key time, each judged against both key targets.
        for (const char *place : {"start", "middle", "end", "paused_start", "paused_middle",
                                  "paused_end", "after_paste"}) {
            const QByteArray key = place;
            const double keyMedian = at(key + "_median_ms");
            const double keyWorst = at(key + "_worst_ms");
            std::printf(" %s %.2f / %.2f %s;", place, keyMedian, keyWorst,
                        ok(keyMedian <= keyMedianTarget && keyWorst <= keyWorstTarget));
        }
        std::printf("\n    a page scrolled until painted, median / worst ms: %.2f / %.2f; peak "
                    "memory after ten pages %.3f x the text %s",
                    at("page_median_ms"), at("page_worst_ms"), at("memory_after_pages"),
                    ok(at("memory_after_pages") <= viewMemoryTarget));
        std::printf("\n    longest GUI stall in the pause before the first key, ms:");
        for (const char *place : {"paused_start", "paused_middle", "paused_end"})
            std::printf(" %s %.1f;", place, at(QByteArray(place) + "_pause_stall_ms"));
        // Only select all, copy, save's read, the save stall and undo get verdicts against
        // holdTarget; paste, the whole save and delete all are printed without one.
        std::printf("\n    GUI held, ms: paste a 5 MB line %.1f; select all %.1f %s; copy %.1f %s; "
                    "save's read %.1f %s; whole save's longest stall %.1f %s (save %.1f); "
                    "delete all %.1f; undo it %.1f %s\n",
                    at("paste_ms"), at("select_all_ms"), ok(at("select_all_ms") <= holdTarget),
                    at("copy_ms"), ok(at("copy_ms") <= holdTarget), at("save_ms"),
                    ok(at("save_ms") <= holdTarget), at("save_stall_ms"),
                    ok(at("save_stall_ms") <= holdTarget), at("save_whole_ms"), at("delete_all_ms"),
                    at("undo_all_ms"), ok(at("undo_all_ms") <= holdTarget));
        std::fflush(stdout);
    }
}

int runBenchmarks(const QStringList &arguments)
{
    int reps = 5;
    QString only;
    // Reads flag and value pairs: a flag in the last position has no value and is ignored, and a
    // --reps value that does not parse becomes 0 and is raised to 1.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--reps"))
            reps = qMax(1, arguments[i + 1].toInt());
        else if (arguments[i] == QLatin1String("--only"))
            only = arguments[i + 1];
    }

    std::fprintf(stderr, "making the documents...\n");
    // The server and cases live until the function returns, so every route stays up while the
    // children run.
    HttpFixture server;
    const QList<Case> cases = makeCases();
    for (const Case &c : cases)
        server.route(c.path, c.reply);
    server.route("/slow-50", slowDocument(cases));

    printMachine(reps);
    runRetrieveCases(server, cases, reps, only);
    runKeystrokes(server, cases, only);
    if (selected(only, QStringLiteral("responsiveness")))
        runResponsiveness(server, qMin(reps, 3));
    if (selected(only, QStringLiteral("startup")))
        runStartup(2 * reps);
    if (selected(only, QStringLiteral("buffer")))
        runTextBuffer(reps);
    if (selected(only, QStringLiteral("view")))
        runNoteView(reps);
    return 0;
}

int serveDocuments()
{
    HttpFixture server;
    // Builds the same routes as runBenchmarks, so a child started by hand can be pointed at one of
    // the printed URLs.
    const QList<Case> cases = makeCases();
    for (const Case &c : cases) {
        server.route(c.path, c.reply);
        std::printf("%-22s %s (%s)\n", qPrintable(c.name), qPrintable(server.url(c.path)),
                    c.charset.constData());
    }
    server.route("/slow-50", slowDocument(cases));
    std::printf("%-22s %s\n", "50 MB, slow", qPrintable(server.url("/slow-50")));
    std::printf("serving until stdin closes\n");
    std::fflush(stdout);
    std::string line;
    // Reads and discards input until end of file, keeping the server and its routes alive
    // meanwhile.
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
