#pragma once

#include "platform/fetch_job.h"

#include <QString>

#include <memory>

class QEventLoop;

// Runs a fetch on a thread of its own and quits the waiting loop when it ends. The window
// never waits for the thread itself: letting go of the worker lets the thread finish on its
// own time (a name lookup or a read from a dead mount cannot be interrupted), free the fetch
// there and throw its result away.
class FetchWorker {
public:
    FetchWorker(std::unique_ptr<FetchJob> job, QEventLoop &loop);
    // Cancels a fetch that still runs; never blocks.
    ~FetchWorker();
    FetchWorker(const FetchWorker &) = delete;
    FetchWorker &operator=(const FetchWorker &) = delete;

    bool finished() const;
    // After finished(): the document's text, or what the fetch raised.
    QString takeResult();

    qint64 bytesReceived() const;
    qint64 bytesExpected() const;

private:
    struct Shared;
    static void work(std::shared_ptr<Shared> shared) noexcept;

    std::shared_ptr<Shared> m_shared;
};
