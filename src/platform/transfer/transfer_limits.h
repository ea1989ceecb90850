#pragma once

#include <QtGlobal>

// Figures that bound a transfer; tests shorten them.
struct TransferLimits {
    // Connecting includes an FTP server's greeting and login.
    long connectTimeoutSeconds = 30;
    // A transfer fails when fewer than stallBytesPerSecond arrive on average over stallSeconds,
    // and when an FTP server takes longer than stallSeconds over any one control reply.
    long stallSeconds = 30;
    long stallBytesPerSecond = 16;
    long maxRedirects = 10;
    qint64 maxDocumentBytes = qint64(256) << 20;
};
