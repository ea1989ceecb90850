#pragma once

#include <QByteArrayView>

// How a document in an encoding becomes text here.
enum class Decoder {
    None,       // no decoder here: x-user-defined, which only stands in for another one
    Qt,         // QStringDecoder: Qt's own Unicode decoders, ICU for the Japanese and Korean ones
    SingleByte, // a table made from the encoding's index
    Gb18030,    // our own, from gb18030's index
    Big5,       // our own, from Big5's index
};

// A character encoding as browsers name it, and how it is decoded.
struct TextEncoding {
    const char *name;
    Decoder decoder;
    const char *qtName = nullptr; // the name QStringDecoder knows it by, for Decoder::Qt
};

// Reads a charset label the way browsers do: surrounding whitespace and letter case don't matter.
// Returns nullptr for a label browsers don't know.
const TextEncoding *encodingForLabel(QByteArrayView label);
