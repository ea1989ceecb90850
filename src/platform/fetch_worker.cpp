#include "platform/fetch_worker.h"

#include "platform/base/failure.h"

#include <QEventLoop>

#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

// What the window and the thread share; whichever lets go last frees it.
struct FetchWorker::Shared {
    mutable std::mutex mutex;
    // Until the thread lets it go, after run().
    std::unique_ptr<FetchJob> job;
    // Null once the window stopped waiting.
    QEventLoop *waiting = nullptr;
    bool finished = false;
    QString text;
    std::exception_ptr failure;
};

FetchWorker::FetchWorker(std::unique_ptr<FetchJob> job, QEventLoop &loop)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->job = std::move(job);
    m_shared->waiting = &loop;
    try {
        std::thread(&FetchWorker::work, m_shared).detach();
    } catch (const std::system_error &) {
        throw Failure(QStringLiteral("Could not start the transfer"));
    }
}

FetchWorker::~FetchWorker()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->waiting = nullptr;
    if (m_shared->job)
        m_shared->job->cancel();
}

void FetchWorker::work(std::shared_ptr<Shared> shared) noexcept
{
    // Only this thread lets the job go, so it may use it without the lock.
    FetchJob *job = shared->job.get();
    QString text;
    std::exception_ptr failure;
    // Whatever the fetch raises, running out of memory included, goes to the window.
    try {
        text = job->run();
    } catch (...) {
        failure = std::current_exception();
    }

    std::unique_ptr<FetchJob> done;
    {
        const std::lock_guard lock(shared->mutex);
        done = std::move(shared->job);
        if (shared->waiting) {
            shared->text = std::move(text);
            shared->failure = failure;
            shared->finished = true;
            QMetaObject::invokeMethod(shared->waiting, "quit", Qt::QueuedConnection);
        }
    }
    // The document is already the window's; the fetch's clean-up (an FTP server's goodbye,
    // say) takes its time here.
    done.reset();
}

bool FetchWorker::finished() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->finished;
}

QString FetchWorker::takeResult()
{
    const std::lock_guard lock(m_shared->mutex);
    if (m_shared->failure)
        std::rethrow_exception(m_shared->failure);
    return std::move(m_shared->text);
}

qint64 FetchWorker::bytesReceived() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->job ? m_shared->job->bytesReceived() : 0;
}

qint64 FetchWorker::bytesExpected() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->job ? m_shared->job->bytesExpected() : 0;
}
