#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Decoders of our own, made from the Encoding Standard's indexes, for the encodings where ICU's
// tables don't match what browsers show. Each marks every invalid sequence with U+FFFD and, like
// browsers, reads an ASCII byte that broke a sequence as itself.

// A single-byte encoding by its name ("windows-1251"); nothing when it has no index.
std::optional<QString> decodeSingleByte(QByteArrayView bytes, const char *encodingName);
// gb18030, which GBK documents are read with too.
QString decodeGb18030(QByteArrayView bytes);
QString decodeBig5(QByteArrayView bytes);
