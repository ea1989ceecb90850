#pragma once

#include "platform/fetch_job.h"
#include "platform/inet.h"
#include "platform/transfer/transfer_limits.h"

// The real transfer: libcurl on a worker thread while the window waits, with a progress
// dialog for slow transfers. The window is the user's again as soon as the document arrives
// or the user cancels, whatever the worker still waits for.
class CurlInet : public Inet {
public:
    explicit CurlInet(TransferLimits limits = {});
    // Runs the fetches that makeJob makes instead of libcurl's.
    CurlInet(TransferLimits limits, FetchJobFactory makeJob);
    QString OpenURL(const QString &url) override;

private:
    TransferLimits m_limits;
    FetchJobFactory m_makeJob;
};
