#pragma once

#include <QByteArray>
#include <QByteArrayView>

// What the transfer needs of a response's header block.
struct ResponseHead {
    // 0 until an HTTP status line is read, so an FTP server's codes never count as HTTP's.
    int httpStatus = 0;
    QByteArray httpReason;
    QByteArray contentType;
    QByteArray contentEncoding;
};

// Takes one header line as libcurl hands it over (its line end included) into head. A status
// line starts a new response, so a redirect's or an interim answer's headers are forgotten.
void readHeaderLine(ResponseHead &head, QByteArrayView line);
