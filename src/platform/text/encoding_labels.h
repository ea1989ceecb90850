#pragma once

#include <QByteArrayView>

// A character encoding as browsers name it, with the name QStringDecoder knows it by here.
struct TextEncoding {
    const char *name;
    const char *decoderName; // nullptr when there is no decoder for it
};

// Reads a charset label the way browsers do: surrounding whitespace and letter case don't matter.
// Returns nullptr for a label browsers don't know.
const TextEncoding *encodingForLabel(QByteArrayView label);
