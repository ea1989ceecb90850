#pragma once

#include "platform/base/failure.h"

#include <QEventLoop>
#include <QMetaObject>

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>

// A job run once on a thread of its own while the window waits for it. Job offers run(), which
// returns the result or raises, and cancel(), which the window's thread may call while run()
// runs.
//
// The window never joins that thread. A name lookup or a read from a dead mount cannot be
// interrupted, and a job's clean-up (an FTP server's goodbye) may take its time, so letting go
// of the task cancels the job and goes on at once; the thread finishes on its own time, frees
// the job there and throws its result away. The job therefore owns everything it touches.
template <typename Job> class DetachedTask {
public:
    using Result = std::invoke_result_t<decltype(&Job::run), Job &>;

    explicit DetachedTask(std::unique_ptr<Job> job)
        : m_shared(std::make_shared<Shared>())
    {
        m_shared->job = std::move(job);
        try {
            std::thread(&DetachedTask::work, m_shared).detach();
        } catch (const std::system_error &) {
            throw Failure(QStringLiteral("Could not start a thread for the work"));
        }
    }

    ~DetachedTask()
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->abandoned = true;
        m_shared->waking = nullptr;
        if (m_shared->job)
            m_shared->job->cancel();
    }

    DetachedTask(const DetachedTask &) = delete;
    DetachedTask &operator=(const DetachedTask &) = delete;

    // Quits loop, on its own thread, once the job has run (soon, when it already has); null
    // before the loop goes away.
    void wakeWhenFinished(QEventLoop *loop)
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->waking = loop;
        if (loop && m_shared->finished)
            QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
    }

    bool finished() const
    {
        const std::lock_guard lock(m_shared->mutex);
        return m_shared->finished;
    }

    // After finished(): what run() returned, or what it raised.
    Result takeResult()
    {
        const std::lock_guard lock(m_shared->mutex);
        if (m_shared->failure)
            std::rethrow_exception(m_shared->failure);
        return std::move(*m_shared->result);
    }

    // read(job) while the job still runs, such as its progress figures; fallback after.
    template <typename Read, typename Value> Value readJob(Read read, Value fallback) const
    {
        const std::lock_guard lock(m_shared->mutex);
        return m_shared->job ? read(std::as_const(*m_shared->job)) : fallback;
    }

private:
    // What the window and the thread share; whichever lets go last frees it.
    struct Shared {
        mutable std::mutex mutex;
        // Until the thread lets it go, after run().
        std::unique_ptr<Job> job;
        QEventLoop *waking = nullptr;
        bool abandoned = false;
        bool finished = false;
        std::optional<Result> result;
        std::exception_ptr failure;
    };

    static void work(std::shared_ptr<Shared> shared) noexcept
    {
        // Only this thread lets the job go, so it may use it without the lock.
        Job *job = shared->job.get();
        std::optional<Result> result;
        std::exception_ptr failure;
        // Whatever the job raises, running out of memory included, goes to the window.
        try {
            result.emplace(job->run());
        } catch (...) {
            failure = std::current_exception();
        }

        std::unique_ptr<Job> done;
        {
            const std::lock_guard lock(shared->mutex);
            done = std::move(shared->job);
            if (!shared->abandoned) {
                shared->result = std::move(result);
                shared->failure = failure;
                shared->finished = true;
                if (shared->waking)
                    QMetaObject::invokeMethod(shared->waking, &QEventLoop::quit,
                                              Qt::QueuedConnection);
            }
        }
        // The result is already the window's; the job's clean-up takes its time here, and an
        // abandoned result is freed here too.
        done.reset();
        result.reset();
    }

    std::shared_ptr<Shared> m_shared;
};
