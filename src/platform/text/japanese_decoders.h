#pragma once

#include <QByteArrayView>
#include <QString>

// The Japanese encodings, decoded as the Encoding Standard's decoders do from its jis0208 and
// jis0212 indexes: every invalid sequence gives one U+FFFD, and an ASCII byte that broke a
// two-byte sequence is read again as itself.

QString decodeEucJp(QByteArrayView bytes);
QString decodeIso2022Jp(QByteArrayView bytes);
QString decodeShiftJis(QByteArrayView bytes);
