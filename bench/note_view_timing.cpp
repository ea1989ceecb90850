#include "note_view_timing.h"

#include "bench_documents.h"
#include "paint_watcher.h"
#include "peak_memory.h"
#include "platform/note/note_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qsizetype MiB = qsizetype(1) << 20;
constexpr int keysPerPlace = 20;

// From posting a key until the end of the paint pass that shows it, or from a call until the
// paint that follows it.
double msUntilPainted(NoteView &view, const std::function<void()> &act)
{
    QEventLoop loop;
    QElapsedTimer clock;
    double ms = -1;
    auto *watcher = new PaintWatcher(*view.viewport(), [&] {
        ms = double(clock.nsecsElapsed()) / 1e6;
        loop.quit();
    });
    watcher->arm();
    clock.start();
    act();
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    delete watcher;
    return ms;
}

void typeKey(NoteView &view)
{
    QCoreApplication::postEvent(
        &view, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    QCoreApplication::postEvent(
        &view, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
}

bool timeDocument(NoteView &view, const char *name, QString text)
{
    const double textKiB = double(text.size()) * 2 / 1024;
    const qint64 before = residentKiB() - qint64(textKiB);
    std::printf("%s_lines=%lld\n%s_chars=%lld\n", name, qlonglong(text.count(u'\n') + 1), name,
                qlonglong(text.size()));
    const double shown = msUntilPainted(view, [&] { view.setText(std::move(text)); });
    if (shown < 0)
        return false;
    std::printf("%s_shown_ms=%.2f\n", name, shown);
    std::printf("%s_memory=%.4f\n", name, (double(residentKiB() - before)) / textKiB);
    const char *const places[] = {"start", "middle", "end"};
    for (int place = 0; place < 3; ++place) {
        const qsizetype pos = view.size() * place / 2;
        if (msUntilPainted(view, [&] { view.setSelection(pos, pos); }) < 0)
            return false;
        std::vector<double> ms;
        for (int key = 0; key < keysPerPlace; ++key) {
            ms.push_back(msUntilPainted(view, [&] { typeKey(view); }));
            if (ms.back() < 0)
                return false;
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%s_%s_median_ms=%.3f\n%s_%s_worst_ms=%.3f\n", name, places[place],
                    (ms[keysPerPlace / 2 - 1] + ms[keysPerPlace / 2]) / 2, name, places[place],
                    ms.back());
    }
    return true;
}

} // namespace

int timeNoteView(int &argc, char **argv)
{
    QApplication app(argc, argv);
    NoteView view;
    view.resize(800, 600);
    view.show();
    view.setFocus();
    if (!waitForPaint(*view.viewport()))
        return 1;
    QString page = QString::fromUtf8(multiLineHtml(50 * MiB));
    page.squeeze();
    if (!timeDocument(view, "page", std::move(page)))
        return 1;
    view.setText({});
    QString line = QString::fromUtf8(singleLineHtml(5 * MiB));
    line.squeeze();
    return timeDocument(view, "line", std::move(line)) ? 0 : 1;
}
