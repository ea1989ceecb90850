#pragma once

#include "platform/text/encoding_labels.h"

#include <QByteArrayView>

// Finds the first <meta> that would change the encoding of an HTML document whose encoding was only
// guessed, the way browsers meet it while parsing: anywhere in the document, but not inside a
// comment, a tag's attribute value or the text of script, style, title, textarea and the like.
// Returns nullptr when there is none.
const TextEncoding *scanForLateMeta(QByteArrayView document);
