#pragma once

#include "platform/text/encoding_labels.h"

#include <QByteArrayView>

// Finds the encoding an HTML document declares with <meta charset> or
// <meta http-equiv="Content-Type" content="...; charset=...">, scanning the way browsers do before
// parsing: only the first 1024 bytes, skipping comments and other markup. Returns nullptr when
// there is no such declaration.
const TextEncoding *prescanForEncoding(QByteArrayView document);
