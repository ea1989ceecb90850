#pragma once

#include "curl_transfer.h"
#include "inet.h"

// libcurl's global state: one instance in main(), before any thread starts.
class CurlLibrary {
public:
    CurlLibrary();
    ~CurlLibrary();
    CurlLibrary(const CurlLibrary &) = delete;
    CurlLibrary &operator=(const CurlLibrary &) = delete;
};

// The real transfer: libcurl on a worker thread while the window waits, with a modal
// progress dialog for slow transfers.
class CurlInet : public Inet {
public:
    explicit CurlInet(TransferLimits limits = {});
    QString OpenURL(const QString &url) override;

private:
    TransferLimits m_limits;
};
