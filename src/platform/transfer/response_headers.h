#pragma once

#include <QByteArray>
#include <QByteArrayView>

// What the transfer needs of the header block of one request's final HTTP answer.
struct ResponseHead {
    // 0 until an HTTP status line is read, so an FTP server's codes never count as HTTP's.
    int httpStatus = 0;
    QByteArray httpReason;
    QByteArray contentType; // the values of every Content-Type header, joined by ", "
    QByteArray contentEncoding;

    // Where the reader stands: before a status line (an FTP server's replies stay there), in a
    // header block, or after the final one, where only trailers come.
    enum class Reading { BeforeStatus, InHead, FinalHeadEnded };
    Reading reading = Reading::BeforeStatus;
    // The header that a folded continuation line carries on.
    enum class Field { Other, ContentType, ContentEncoding };
    Field lastField = Field::Other;
};

// Takes one header line of one request's answer as libcurl hands it over (its line end
// included) into head. Only lines between an HTTP status line and the empty line that ends its
// block count; an interim 1xx block is forgotten when the next status line comes, and nothing
// after the final block counts. A new request starts with a new ResponseHead.
void readHeaderLine(ResponseHead &head, QByteArrayView line);
