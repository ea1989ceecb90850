#pragma once

#include <QString>

// The document transfer: a synchronous call that returns only when the document is whole.
class Inet {
public:
    virtual ~Inet() = default;

    // Returns the document's text; raises Failure for any failure and Cancelled when the
    // user stops the transfer.
    virtual QString OpenURL(const QString &url) = 0;
};
