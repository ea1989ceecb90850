/*
 * Checks that a fetch through CurlInet returns to its caller without waiting on a worker that
 * cannot stop, or on a job whose destructor is slow. Each test builds CurlInet from a factory that
 * hands out fake jobs tied to a shared Gate, with progressAfter(50) for the progress dialog. Tests
 * end by opening the gate, so any job still blocked on it can finish. After each test, cleanup
 * checks that no window is left.
 */
#include "fetch_fakes.h"
#include "platform/base/failure.h"
#include "platform/curl/curl_inet.h"
#include "window_leaks.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A fetch whose document is there at once but whose clean-up waits for the gate, as an FTP
// connection's waits for the server's answer to QUIT.
class SlowCleanUpJob : public FetchJob {
public:
    // The gate is shared, so the test can still open it after OpenURL has returned and the job has
    // passed out of its hands.
    explicit SlowCleanUpJob(std::shared_ptr<Gate> gate)
        : m_gate(std::move(gate))
    {
    }
    // Whichever thread destroys this job blocks here until the test opens the gate. A fetch that
    // destroyed it before handing back the document would run past the deadline.
    ~SlowCleanUpJob() override { m_gate->wait(); }
    SlowCleanUpJob(const SlowCleanUpJob &) = delete;
    SlowCleanUpJob &operator=(const SlowCleanUpJob &) = delete;

    // The document is ready at once, so the only delay in this job is its destructor.
    QString run() override { return u"the document"_s; }
    void cancel() override {}
    qint64 bytesReceived() const override { return 0; }
    qint64 bytesExpected() const override { return 0; }

private:
    std::shared_ptr<Gate> m_gate;
};

} // namespace

// How the window waits for a fetch: never for a worker that cannot stop.
class tst_FetchWaiting : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void stuckWorkerIsLetGo_data();
    void stuckWorkerIsLetGo();
    void documentShowsBeforeTheCleanUp();
    void nextFetchWorksWhileAStuckOneLingers();
};

void tst_FetchWaiting::cleanup()
{
    QUIBBET_VERIFY_NO_WINDOW_LEFT();
}

void tst_FetchWaiting::stuckWorkerIsLetGo_data()
{
    addWaysToLetGo();
}

void tst_FetchWaiting::stuckWorkerIsLetGo()
{
    // Each row from addWaysToLetGo names one way for letGo to dismiss the progress dialog.
    QFETCH(QString, how);

    auto gate = std::make_shared<Gate>();
    // Observes the worker's buffer without owning it, so its expiry shows the moment the worker
    // has released its share.
    std::weak_ptr<QByteArray> bufferOfWorker;
    CurlInet inet(
        [&](const QString &) {
            auto buffer = std::make_shared<QByteArray>(1024, 'b');
            bufferOfWorker = buffer;
            return std::make_unique<StuckJob>(gate, std::move(buffer));
        },
        progressAfter(50));

    QTimer user;
    // Once the progress dialog shows, the timer lets the fetch go in the row's way.
    whenProgressShows(user, [&](QProgressDialog &dialog) { letGo(dialog, how); });

    {
        // The scope limits the deadline to the OpenURL call. Its action opens the gate, so a
        // window that did wait is still released.
        const Deadline deadline([gate] { gate->open(); });
        QVERIFY_THROWS_EXCEPTION(Cancelled, inet.OpenURL(u"http://stuck.example/"_s));
        QVERIFY2(!deadline.expired(), "the window waited for a worker that could not stop");
    }
    settleAfterLettingGo(how);

    // Still stuck, the worker still owns what it touches; once free, it lets all of it go.
    QVERIFY(!bufferOfWorker.expired());
    // Only now can the stuck job return. QTRY_VERIFY polls because the worker drops the buffer on
    // its own thread, some time after this.
    gate->open();
    QTRY_VERIFY(bufferOfWorker.expired());
}

void tst_FetchWaiting::documentShowsBeforeTheCleanUp()
{
    auto gate = std::make_shared<Gate>();
    CurlInet inet([&](const QString &) { return std::make_unique<SlowCleanUpJob>(gate); },
                  progressAfter(50));

    const Deadline deadline([gate] { gate->open(); });
    // The document must arrive while the job's destructor is still blocked on the closed gate.
    QCOMPARE(inet.OpenURL(u"ftp://slow.example/"_s), u"the document"_s);
    QVERIFY2(!deadline.expired(), "the document waited for the fetch's clean-up");
    // Releases the job's destructor, whichever thread holds it, before the gate's owners go out of
    // scope.
    gate->open();
}

void tst_FetchWaiting::nextFetchWorksWhileAStuckOneLingers()
{
    auto gate = std::make_shared<Gate>();
    bool first = true;
    CurlInet inet(
        [&](const QString &) -> std::unique_ptr<FetchJob> {
            // std::exchange returns true and clears the flag, so only the first call gets the
            // stuck job.
            if (std::exchange(first, false))
                return std::make_unique<StuckJob>(gate, nullptr);
            // The second job's gate is already open, so its destructor returns at once.
            auto open = std::make_shared<Gate>();
            open->open();
            return std::make_unique<SlowCleanUpJob>(open);
        },
        progressAfter(50));
    QTimer user;
    // The dialog's push button is taken as its cancel, which is why the first fetch is expected to
    // throw Cancelled.
    whenProgressShows(user,
                      [](QProgressDialog &dialog) { dialog.findChild<QPushButton *>()->click(); });

    const Deadline deadline([gate] { gate->open(); });
    QVERIFY_THROWS_EXCEPTION(Cancelled, inet.OpenURL(u"http://stuck.example/"_s));
    // The first worker is still stuck here, and the second fetch must not queue behind it.
    QCOMPARE(inet.OpenURL(u"http://next.example/"_s), u"the document"_s);
    QVERIFY(!deadline.expired());
    gate->open();
}

QTEST_MAIN(tst_FetchWaiting)
#include "tst_fetch_waiting.moc"
