#pragma once

#include <QByteArray>
#include <QByteArrayView>

// What the Content-Type headers say, read the way browsers extract a MIME type from them.
struct ContentType {
    QByteArray
        essence; // "type/subtype" in lower case; empty when no header holds a well-formed type
    QByteArray charset; // the charset parameter, unquoted; empty when there is none
};

// header: the value of the answer's Content-Type header, or the values of several joined by
// commas, as HTTP joins repeated headers. The last well-formed type counts, other than "*/*"; it
// keeps the charset of an earlier one of the same type when it names none itself.
ContentType parseContentType(QByteArrayView header);
