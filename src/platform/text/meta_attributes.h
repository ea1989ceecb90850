#pragma once

#include "platform/text/ascii.h"
#include "platform/text/encoding_labels.h"

#include <QByteArrayView>

#include <optional>

// Reading the attributes of a tag, and what a <meta> says with them, the same way for the scan of a
// document's start and for the later one.

// Views into the document, in the letter case they have there.
struct MarkupAttribute {
    QByteArrayView name;
    QByteArrayView value;
};

// Reads the attribute at pos inside a tag and moves pos past it. Returns nothing when the tag's
// '>' comes first (pos then on it) or the bytes run out (pos then at their end).
std::optional<MarkupAttribute> readAttribute(QByteArrayView bytes, qsizetype &pos);

// The encoding of the charset in a content value such as "text/html; charset=koi8-r".
const TextEncoding *encodingFromContent(QByteArrayView content);

// What a <meta> that names this encoding stands for: bytes that read as ASCII up to it cannot be
// UTF-16, whatever they claim, and x-user-defined means windows-1252.
const TextEncoding *encodingForMeta(const TextEncoding *declared);
