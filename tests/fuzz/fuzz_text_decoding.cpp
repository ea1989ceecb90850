#include "platform/text/text_decoding.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The input's first line is the Content-Type header, the rest is the document.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *bytes = reinterpret_cast<const char *>(data);
    const auto *newline = static_cast<const char *>(std::memchr(bytes, '\n', size));
    const size_t headerSize = newline ? size_t(newline - bytes) : 0;
    const size_t bodyStart = newline ? headerSize + 1 : 0;
    const QByteArray contentType(bytes, qsizetype(headerSize));
    const QByteArray document(bytes + bodyStart, qsizetype(size - bodyStart));

    const QString text = decodeDocument(document, contentType);

    // U+0000 only ever stands for a NUL in the document, never for invalid input.
    if (!document.contains('\0') && text.contains(QChar(0)))
        __builtin_trap();
    // Whatever the input, the text is well-formed UTF-16.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            __builtin_trap();
    }
    return 0;
}
