#pragma once

#include "inet.h"

#include <QtGlobal>

// Figures that bound a transfer; tests shorten them.
struct TransferLimits {
    long connectTimeoutSeconds = 30;
    // A transfer fails when fewer than stallBytesPerSecond arrive on average over stallSeconds.
    long stallSeconds = 30;
    long stallBytesPerSecond = 16;
    long maxRedirects = 10;
    qint64 maxDocumentBytes = qint64(256) << 20;
    // How long a transfer runs before the progress dialog shows.
    int progressDelayMs = 500;
};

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
