#pragma once

#include <QByteArray>
#include <QByteArrayView>

// What a Content-Type header says, read the way browsers parse a MIME type.
struct ContentType {
    QByteArray
        essence; // "type/subtype" in lower case; empty when the header is missing or malformed
    QByteArray charset; // the first charset parameter, unquoted; empty when there is none
};

ContentType parseContentType(QByteArrayView header);
