#include "text_decoding.h"

// Placeholder until the full sniffing lands.
QString decodeDocument(const QByteArray &bytes, const QByteArray &)
{
    return QString::fromUtf8(bytes);
}
