#pragma once

#include "platform/transfer/address_policy.h"
#include "platform/transfer/transfer_limits.h"

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

// What a transfer saw when it failed: everything its one-line description is made from.
struct TransferObservation {
    CURLcode code = CURLE_OK;
    // libcurl's error buffer; may be empty.
    QString errorText;
    // Where the transfer ended up, after any redirects.
    UrlParts where;
    long redirects = 0;
    // The system's error number for a failed connection, 0 when there was none.
    long osError = 0;
    bool connected = false;
    // Set by the body reader when it stopped the transfer.
    QString receiveFailure;
    bool tooLarge = false;
    bool outOfMemory = false;
};

// The description that the user is shown for a failed transfer, on one line.
QString describeFailure(const TransferObservation &seen, const TransferLimits &limits);

// "HTTP 404 Not Found": the server's own reason, or the standard one when it gave none.
QString describeHttpStatus(long status, const QByteArray &reason);

// 204 No Content, 205 Reset Content and a 304 Not Modified that was never asked for: answers
// without a document, which must not empty the note box.
bool carriesNoDocument(long status);
// "The server sent no document (HTTP 204 No Content)".
QString noDocumentSent(long status, const QByteArray &reason);

QString tooLargeToHold();
QString endedEarly();
