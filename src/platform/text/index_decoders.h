#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The single-byte encodings and the Chinese and Korean ones, decoded as the Encoding Standard's
// decoders do from its indexes. Each marks every invalid sequence with U+FFFD and, like browsers,
// reads an ASCII byte that broke a sequence as itself.

// A single-byte encoding by its name ("windows-1251"); nothing when it has no index.
std::optional<QString> decodeSingleByte(QByteArrayView bytes, const char *encodingName);
// Bytes 0x80-0xFF as U+F780-U+F7FF, for pages that carry binary data as text.
QString decodeXUserDefined(QByteArrayView bytes);
// gb18030, which GBK documents are read with too.
QString decodeGb18030(QByteArrayView bytes);
QString decodeBig5(QByteArrayView bytes);
QString decodeEucKr(QByteArrayView bytes);
