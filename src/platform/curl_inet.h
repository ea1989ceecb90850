#pragma once

#include "platform/inet.h"
#include "platform/transfer/transfer_limits.h"

// The real transfer: libcurl on a worker thread while the window waits, with a modal
// progress dialog for slow transfers.
class CurlInet : public Inet {
public:
    explicit CurlInet(TransferLimits limits = {});
    QString OpenURL(const QString &url) override;

private:
    TransferLimits m_limits;
};
