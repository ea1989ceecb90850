#pragma once

#include <QByteArray>
#include <QString>

// Turns a fetched document's bytes into text the way browsers do. contentType is the
// Content-Type header as received, or empty when the transfer had none (file:, ftp:).
QString decodeDocument(const QByteArray &bytes, const QByteArray &contentType);
