#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

// One fetch as the window waits for it. It is made on the window's thread and then runs once
// on a thread of its own, which owns it from then on and frees it there; cancel() and the
// progress figures may be called from the window's thread meanwhile.
class FetchJob {
public:
    virtual ~FetchJob() = default;

    // The document's text; raises Failure, or Cancelled after cancel().
    virtual QString run() = 0;
    virtual void cancel() = 0;

    // Bytes as they arrive; expected is 0 when unknown.
    virtual qint64 bytesReceived() const = 0;
    virtual qint64 bytesExpected() const = 0;
};

// Makes the fetch of one address; raises Failure for an address that will not be fetched.
using FetchJobFactory = std::function<std::unique_ptr<FetchJob>(const QString &url)>;
