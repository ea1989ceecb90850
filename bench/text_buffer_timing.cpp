/*
 * Builds a TextBuffer from the 50 MB page, then times inserts, lookups and a full copy with
 * std::chrono's steady clock. Memory is read from /proc before and after, and each figure is
 * printed against the text's UTF-16 size.
 */
#include "text_buffer_timing.h"

#include "bench_documents.h"
#include "peak_memory.h"
#include "platform/note/text_buffer.h"

#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr qsizetype MiB = qsizetype(1) << 20;
constexpr int keys = 1000;
constexpr int lookups = 1000000;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Times each insertion on its own. The position is recomputed from the buffer every time, so
// "middle" and "end" follow the growing size.
void printKeys(const char *place, TextBuffer &buffer, qsizetype (*where)(const TextBuffer &))
{
    QList<double> ms;
    for (int key = 0; key < keys; ++key) {
        const auto start = Clock::now();
        buffer.insert(where(buffer), u"x");
        ms << msSince(start);
    }
    std::sort(ms.begin(), ms.end());
    // With 1000 samples, ms[500] is the upper of the two middle values and serves as the median.
    std::printf("%s_median_ms=%.4f\n%s_worst_ms=%.4f\n", place, ms[ms.size() / 2], place,
                ms.last());
}

} // namespace

int timeTextBuffer()
{
    QString text = QString::fromUtf8(multiLineHtml(50 * MiB));
    // Drops spare capacity, so textKiB matches what the string actually holds.
    text.squeeze();
    // The buffer's memory is the text's own, already resident, and what it adds.
    const double textKiB = double(text.size()) * 2 / 1024;
    // Counts the text as already held and adds what was measured above it. For example, a 102400
    // KiB text with 51200 KiB more gives 1.5.
    const auto ratio = [&](qint64 kiB) { return (textKiB + double(kiB)) / textKiB; };
    // Resetting the peak here makes memory_peak_built count only from the build onwards.
    resetPeakResident();
    const qint64 before = residentKiB();

    auto start = Clock::now();
    TextBuffer buffer(std::move(text));
    std::printf("build_ms=%.2f\nlines=%lld\nchars=%lld\n", msSince(start),
                qlonglong(buffer.lineCount()), qlonglong(buffer.size()));
    std::printf("memory_peak_built=%.4f\nmemory_built=%.4f\n", ratio(peakResidentKiB() - before),
                ratio(residentKiB() - before));

    printKeys("start", buffer, [](const TextBuffer &) { return qsizetype(0); });
    printKeys("middle", buffer, [](const TextBuffer &b) { return b.size() / 2; });
    printKeys("end", buffer, [](const TextBuffer &b) { return b.size(); });
    std::printf("memory_edited=%.4f\n", ratio(residentKiB() - before));

    // The fixed seed gives the same lookups on every run. They are drawn before the clock starts,
    // so generating them is not timed.
    QRandomGenerator random(17);
    QList<qsizetype> positions;
    QList<qsizetype> lines;
    for (int i = 0; i < lookups; ++i) {
        // bounded excludes its limit, so positions range over 0 to size inclusive and lines over 0
        // to lineCount - 1.
        positions << random.bounded(buffer.size() + 1);
        lines << random.bounded(buffer.lineCount());
    }
    qsizetype sum = 0;
    start = Clock::now();
    for (const qsizetype pos : positions)
        sum += buffer.lineOf(pos);
    // Milliseconds times 1e6, divided by the lookup count, gives nanoseconds per call.
    std::printf("line_of_ns=%.1f\n", msSince(start) * 1e6 / lookups);
    start = Clock::now();
    for (const qsizetype line : lines)
        sum += buffer.lineStart(line);
    std::printf("line_start_ns=%.1f\n", msSince(start) * 1e6 / lookups);

    start = Clock::now();
    const QString copy = buffer.text();
    std::printf("copy_ms=%.2f\n", msSince(start));
    // Keeps the lookups from being optimized away.
    return sum + copy.size() < 0 ? 1 : 0;
}
