#pragma once

#include <QByteArrayView>

// How a document in an encoding becomes text here.
enum class Decoder {
    // Qt's own Unicode decoders.
    Utf8,
    Utf16BE,
    Utf16LE,
    // Ours, following the Encoding Standard's decoders and made from its indexes.
    SingleByte,
    Gb18030,
    Big5,
    EucJp,
    Iso2022Jp,
    ShiftJis,
    EucKr,
    XUserDefined,
    // The encodings browsers refuse to read: a whole document is one U+FFFD.
    Replacement,
};

// A character encoding as browsers name it, and how it is decoded.
struct TextEncoding {
    const char *name;
    Decoder decoder;
};

// Reads a charset label the way browsers do: surrounding whitespace and letter case don't matter.
// Returns nullptr for a label browsers don't know.
const TextEncoding *encodingForLabel(QByteArrayView label);
