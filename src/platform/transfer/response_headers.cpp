/*
 * Reads the header lines of one transfer, one call per line, into a ResponseHead using three
 * states. Lines are skipped until one starts with HTTP/. That status line clears the head and
 * opens a block, and field lines are read up to the empty line. After a block whose status is not
 * 1xx, nothing more counts. Only Content-Type and Content-Encoding are kept, and lastField records
 * which of them a folded line continues.
 */
#include "platform/transfer/response_headers.h"

namespace {

void readStatusLine(ResponseHead &head, QByteArrayView line)
{
    // Clearing the whole head drops the status and fields of an earlier interim block.
    head = {};
    head.reading = ResponseHead::Reading::InHead;
    const QByteArrayView statusLine = line.trimmed();
    // The code starts after the first space. For "HTTP/1.1 404 Not Found", codeStart is 9 and
    // codeEnd is 12, which gives status 404 and reason "Not Found". With no space at all, indexOf
    // gives -1 and the code starts at 0.
    const qsizetype codeStart = statusLine.indexOf(' ') + 1;
    qsizetype codeEnd = statusLine.indexOf(' ', codeStart);
    // A status line without a reason, such as "HTTP/2 200", ends its code at the line's end and
    // leaves httpReason empty.
    if (codeEnd < 0)
        codeEnd = statusLine.size();
    // toInt gives 0 when the code is not a number.
    head.httpStatus = statusLine.sliced(codeStart, codeEnd - codeStart).toInt();
    if (codeEnd < statusLine.size())
        head.httpReason = statusLine.sliced(codeEnd + 1).toByteArray();
}

// Only called when lastField is ContentType or ContentEncoding; any other value picks
// contentEncoding.
QByteArray &fieldValue(ResponseHead &head)
{
    return head.lastField == ResponseHead::Field::ContentType ? head.contentType
                                                              : head.contentEncoding;
}

void readField(ResponseHead &head, QByteArrayView line)
{
    // A folded line goes on with the header before it, joined by one space.
    if (line.startsWith(' ') || line.startsWith('\t')) {
        const QByteArrayView more = line.trimmed();
        // A continuation of an unkept header is dropped, and so is one holding only blanks.
        if (head.lastField != ResponseHead::Field::Other && !more.isEmpty()) {
            QByteArray &value = fieldValue(head);
            if (!value.isEmpty())
                value += ' ';
            value += more;
        }
        return;
    }
    // A new field line ends folding, so a continuation after an unkept header never lands on a
    // kept one.
    head.lastField = ResponseHead::Field::Other;
    const qsizetype colon = line.indexOf(':');
    // A line with no colon, or a colon in first place with no name, is skipped.
    if (colon <= 0)
        return;
    const QByteArrayView name = line.first(colon).trimmed();
    const QByteArrayView value = line.sliced(colon + 1).trimmed();
    if (name.compare("content-type", Qt::CaseInsensitive) == 0) {
        head.lastField = ResponseHead::Field::ContentType;
        // Repeated headers join as one list, which the text decoding reads as browsers do.
        if (!head.contentType.isEmpty())
            head.contentType += ", ";
        head.contentType += value;
    } else if (name.compare("content-encoding", Qt::CaseInsensitive) == 0) {
        head.lastField = ResponseHead::Field::ContentEncoding;
        // Repeated encodings join with a bare comma into one list, in the order they came.
        if (!head.contentEncoding.isEmpty())
            head.contentEncoding += ',';
        head.contentEncoding += value;
    }
}

} // namespace

void readHeaderLine(ResponseHead &head, QByteArrayView line)
{
    switch (head.reading) {
    case ResponseHead::Reading::BeforeStatus:
        // Lines before a status line, such as an FTP server's replies, do not count.
        if (line.startsWith("HTTP/"))
            readStatusLine(head, line);
        return;
    case ResponseHead::Reading::InHead:
        // Only a bare line end closes a block. After a 1xx block the reader waits for the next
        // status line, which clears what the interim block left.
        if (line == "\r\n" || line == "\n") {
            const bool interim = head.httpStatus >= 100 && head.httpStatus < 200;
            head.reading = interim ? ResponseHead::Reading::BeforeStatus
                                   : ResponseHead::Reading::FinalHeadEnded;
            return;
        }
        readField(head, line);
        return;
    case ResponseHead::Reading::FinalHeadEnded:
        // Trailers, after the body.
        return;
    }
}
