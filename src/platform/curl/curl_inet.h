#pragma once

#include "platform/curl/fetch_job.h"
#include "platform/inet.h"
#include "platform/transfer/transfer_limits.h"

#include <memory>

class BackgroundWait;

// The real transfer: libcurl on a thread of its own while the window waits, with a progress
// dialog for slow transfers. The window is the user's again as soon as the document arrives
// or the user cancels, whatever the thread still waits for.
class CurlInet : public Inet {
public:
    // Waits as wait does; without one, as a wait of its own with the usual delay does.
    explicit CurlInet(TransferLimits limits = {}, std::shared_ptr<BackgroundWait> wait = nullptr);
    // Runs the fetches that makeJob makes instead of libcurl's.
    explicit CurlInet(FetchJobFactory makeJob, std::shared_ptr<BackgroundWait> wait = nullptr);
    QString OpenURL(const QString &url) override;

private:
    std::shared_ptr<BackgroundWait> m_wait;
    FetchJobFactory m_makeJob;
};
