#pragma once

#include <QtGlobal>

// Figures that bound a transfer; tests shorten them.
struct TransferLimits {
    long connectTimeoutSeconds = 30;
    // A transfer fails when fewer than stallBytesPerSecond arrive on average over stallSeconds.
    long stallSeconds = 30;
    long stallBytesPerSecond = 16;
    long maxRedirects = 10;
    // How long an FTP server may take over each control reply: the final "226" after the
    // data, and the answer to QUIT when the connection closes.
    long serverResponseSeconds = 5;
    qint64 maxDocumentBytes = qint64(256) << 20;
};
