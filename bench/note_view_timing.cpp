#include "note_view_timing.h"

#include "bench_documents.h"
#include "paint_watcher.h"
#include "peak_memory.h"
#include "platform/note/note_view.h"
#include "platform/note/note_view_text.h"
#include "platform/qt/save_file_writer.h"
#include "platform/wait/background_wait.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr qsizetype MiB = qsizetype(1) << 20;
constexpr int keysPerPlace = 20;

// Lines of the given length and LF ends, each a different slice of markup.
QString shortLines(qsizetype lines, qsizetype length)
{
    const QString markup = QStringLiteral("<tr><td class=\"c\">cell</td><td>caf\u00E9 &amp; "
                                          "more text</td></tr><p>paragraph with words</p>");
    QString text;
    text.reserve(lines * (length + 1));
    for (qsizetype line = 0; line < lines; ++line) {
        const qsizetype from = line % (markup.size() - length);
        text += QStringView(markup).mid(from, length);
        text += u'\n';
    }
    return text;
}

QString document(const char *name)
{
    const QByteArray which = name;
    QString text;
    if (which == "page")
        text = QString::fromUtf8(multiLineHtml(50 * MiB));
    else if (which == "line")
        text = QString::fromUtf8(singleLineHtml(5 * MiB));
    else if (which == "lines2mi")
        text = shortLines(2 * MiB, 63);
    else if (which == "lines5mi")
        text = shortLines(5 * MiB, 40);
    text.squeeze();
    return text;
}

double msSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// From a call until the end of the paint pass that follows it.
double msUntilPainted(QWidget &surface, const std::function<void()> &act)
{
    QEventLoop loop;
    QElapsedTimer clock;
    double ms = -1;
    auto *watcher = new PaintWatcher(surface, [&] {
        ms = msSince(clock);
        loop.quit();
    });
    watcher->arm();
    clock.start();
    act();
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    loop.exec();
    delete watcher;
    return ms;
}

double msHeld(const std::function<void()> &act)
{
    QElapsedTimer clock;
    clock.start();
    act();
    return msSince(clock);
}

void postKey(QWidget &target, Qt::Key key, const QString &text = {})
{
    QCoreApplication::postEvent(&target,
                                new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(&target,
                                new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

// The longest stretch in which a 1 ms timer on the GUI thread could not tick, from its making.
class StallWatch {
public:
    StallWatch()
    {
        m_ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            const double now = msSince(m_clock);
            m_stall = std::max(m_stall, now - m_lastTick);
            m_lastTick = now;
        });
        m_ticks.start(1);
        m_clock.start();
    }
    double elapsed() const { return msSince(m_clock); }
    // Since the last tick: the GUI thread's current stretch.
    double held() const { return elapsed() - m_lastTick; }
    double stall() const { return std::max(m_stall, held()); }

private:
    QElapsedTimer m_clock;
    QTimer m_ticks;
    double m_lastTick = 0;
    double m_stall = 0;
};

// Scrolls a page at a time from the top, each a screen of rows not laid out before, and prints
// the median and worst time until painted.
bool timePages(NoteView &view)
{
    constexpr int pages = 10;
    QScrollBar *bar = view.verticalScrollBar();
    if (msUntilPainted(*view.viewport(), [&] { bar->setValue(0); }) < 0)
        return false;
    std::vector<double> ms;
    for (int page = 0; page < pages && bar->value() < bar->maximum(); ++page) {
        ms.push_back(msUntilPainted(*view.viewport(),
                                    [&] { bar->setValue(bar->value() + bar->pageStep()); }));
        if (ms.back() < 0)
            return false;
    }
    if (ms.empty())
        return true;
    std::sort(ms.begin(), ms.end());
    std::printf("page_median_ms=%.3f\npage_worst_ms=%.3f\n",
                (ms[(ms.size() - 1) / 2] + ms[ms.size() / 2]) / 2, ms.back());
    return true;
}

// Types keysPerPlace keys at pos and prints their median and worst time until painted. The
// first key comes at once after the caret's paint, or after a pause as a person's key would.
bool timeKeys(NoteView &view, const QByteArray &name, qsizetype pos, int pauseMs = 0)
{
    if (msUntilPainted(*view.viewport(), [&] { view.setSelection(pos, pos); }) < 0)
        return false;
    if (pauseMs > 0) {
        // The gaps follow the caret meanwhile, a slice per turn; the longest turn is printed.
        const StallWatch watch;
        QEventLoop pause;
        QTimer::singleShot(pauseMs, &pause, &QEventLoop::quit);
        pause.exec();
        std::printf("%s_pause_stall_ms=%.3f\n", name.constData(), watch.stall());
    }
    std::vector<double> ms;
    for (int key = 0; key < keysPerPlace; ++key) {
        ms.push_back(msUntilPainted(*view.viewport(),
                                    [&] { postKey(view, Qt::Key_X, QStringLiteral("x")); }));
        if (ms.back() < 0)
            return false;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%s_median_ms=%.3f\n%s_worst_ms=%.3f\n", name.constData(),
                (ms[keysPerPlace / 2 - 1] + ms[keysPerPlace / 2]) / 2, name.constData(), ms.back());
    return true;
}

// Loads the text as the window will and prints the time until painted and the longest stretch
// in which a 1 ms timer on the GUI thread could not tick. The wait paints the old text
// meanwhile, so only a paint after the load counts.
bool timeLoad(NoteView &view, QString text)
{
    BackgroundWait wait;
    const StallWatch watch;
    setNoteViewText(view, std::move(text), wait);
    const double loaded = watch.elapsed();
    const double held = watch.held();
    const double stall = watch.stall();
    const double painted = msUntilPainted(*view.viewport(), [] {});
    if (painted < 0)
        return false;
    std::printf("shown_ms=%.2f\nstall_ms=%.2f\nswap_and_paint_ms=%.2f\n", loaded + painted,
                std::max(stall, painted), held + painted);
    return true;
}

// Saves the text as the window does, into a temporary folder, and prints the whole save's time
// and the longest stretch in which the GUI thread could not tick meanwhile.
bool timeSave(const NoteView &view)
{
    const QTemporaryDir dir;
    SaveFileWriter writer(std::make_shared<BackgroundWait>());
    // The paints that earlier steps asked for are theirs, not the save's.
    QCoreApplication::processEvents();
    const StallWatch watch;
    writer.writeLine(dir.filePath(QStringLiteral("saved.HTM")), view.text());
    std::printf("save_whole_ms=%.2f\nsave_stall_ms=%.2f\n", watch.elapsed(), watch.stall());
    return QFileInfo(dir.filePath(QStringLiteral("saved.HTM"))).size() >= view.size();
}

} // namespace

int timeNoteView(int &argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    NoteView view;
    view.resize(800, 600);
    view.show();
    view.setFocus();
    if (!waitForPaint(*view.viewport()))
        return 1;
    const qint64 bareKiB = residentKiB();
    // An idle window has shown text in this font (the window's captions use it too); loading
    // the font's faces and glyphs is the window's cost, not the document's.
    const auto showIdleText = [&] { view.setText(QStringLiteral("idle <p>0-9</p>")); };
    if (msUntilPainted(*view.viewport(), showIdleText) < 0)
        return 1;
    const qint64 idleKiB = residentKiB();
    QString text = document(argv[3]);
    const double textKiB = double(text.size()) * 2 / 1024;
    std::printf("lines=%lld\nchars=%lld\n", qlonglong(text.count(u'\n') + 1),
                qlonglong(text.size()));
    resetPeakResident();
    if (!timeLoad(view, std::move(text)))
        return 1;
    std::printf("memory=%.4f\nmemory_above_bare=%.4f\n",
                double(peakResidentKiB() - idleKiB) / textKiB,
                double(peakResidentKiB() - bareKiB) / textKiB);

    for (const auto &[place, share] : {std::pair{"start", 0}, {"middle", 1}, {"end", 2}})
        if (!timeKeys(view, place, view.size() * share / 2))
            return 1;
    // Again from the end, each place's first key 150 ms after the caret moved there.
    for (const auto &[place, share] :
         {std::pair{"paused_start", 0}, {"paused_middle", 1}, {"paused_end", 2}})
        if (!timeKeys(view, place, view.size() * share / 2, 150))
            return 1;
    if (!timePages(view))
        return 1;
    std::printf("memory_after_pages=%.4f\n", double(peakResidentKiB() - idleKiB) / textKiB);

    QApplication::clipboard()->setText(QString::fromUtf8(singleLineHtml(5 * MiB)));
    view.setSelection(view.size() / 2, view.size() / 2);
    std::printf("paste_ms=%.2f\n", msUntilPainted(*view.viewport(), [&] { view.paste(); }));
    if (!timeKeys(view, "after_paste", view.cursorPosition()))
        return 1;

    std::printf("select_all_ms=%.2f\n", msHeld([&] { view.selectAll(); }));
    std::printf("copy_ms=%.2f\n", msHeld([&] { view.copy(); }));
    QApplication::clipboard()->clear();
    std::printf("save_ms=%.2f\n", msHeld([&] { view.text().size(); }));
    if (!timeSave(view))
        return 1;
    std::printf("delete_all_ms=%.2f\n",
                msUntilPainted(*view.viewport(), [&] { postKey(view, Qt::Key_Delete); }));
    std::printf("undo_all_ms=%.2f\n", msUntilPainted(*view.viewport(), [&] { view.undo(); }));
    return view.size() > 0 ? 0 : 1;
}

int timeNoteViewFloor(int &argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    QPlainTextEdit box;
    box.setLineWrapMode(QPlainTextEdit::NoWrap);
    box.resize(800, 600);
    box.show();
    if (!waitForPaint(*box.viewport()))
        return 1;
    QString text = document(argv[3]);
    const double shown = msUntilPainted(*box.viewport(), [&] { box.setPlainText(text); });
    std::printf("shown_ms=%.2f\n", shown);
    return shown < 0 ? 1 : 0;
}
