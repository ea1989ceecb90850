#include "platform/transfer/response_headers.h"

void readHeaderLine(ResponseHead &head, QByteArrayView line)
{
    if (line.startsWith("HTTP/")) {
        // A new response begins: a redirect, an interim 1xx or the final answer.
        head = {};
        const QByteArrayView statusLine = line.trimmed();
        const qsizetype codeStart = statusLine.indexOf(' ') + 1;
        qsizetype codeEnd = statusLine.indexOf(' ', codeStart);
        if (codeEnd < 0)
            codeEnd = statusLine.size();
        head.httpStatus = statusLine.sliced(codeStart, codeEnd - codeStart).toInt();
        if (codeEnd < statusLine.size())
            head.httpReason = statusLine.sliced(codeEnd + 1).toByteArray();
        return;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return;
    const QByteArrayView name = line.first(colon).trimmed();
    const QByteArrayView value = line.sliced(colon + 1).trimmed();
    if (name.compare("content-type", Qt::CaseInsensitive) == 0) {
        head.contentType = value.toByteArray();
    } else if (name.compare("content-encoding", Qt::CaseInsensitive) == 0) {
        if (!head.contentEncoding.isEmpty())
            head.contentEncoding += ',';
        head.contentEncoding += value;
    }
}
