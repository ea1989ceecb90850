#pragma once

#include <QChar>
#include <QString>

// What the decoders made from the Encoding Standard's indexes share: where their text goes.

constexpr char16_t replacementCharacter = 0xFFFD;

// Writes one code point and returns where the next goes.
inline char16_t *put(char16_t *out, char32_t codePoint)
{
    if (codePoint < 0x10000) {
        *out = char16_t(codePoint);
        return out + 1;
    }
    out[0] = QChar::highSurrogate(codePoint);
    out[1] = QChar::lowSurrogate(codePoint);
    return out + 2;
}

// No decoder here turns a byte into more than one UTF-16 unit (an invalid sequence gives one
// U+FFFD for at least one byte it took), so the text never needs more room than the document has
// bytes.
struct DecoderOutput {
    explicit DecoderOutput(qsizetype bytes)
        : text(bytes, Qt::Uninitialized)
        , begin(reinterpret_cast<char16_t *>(text.data()))
    {
    }
    QString finish(const char16_t *end)
    {
        text.truncate(end - begin);
        return std::move(text);
    }

    QString text;
    char16_t *const begin;
};
