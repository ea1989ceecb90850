#pragma once

#include <QString>

// Replaces every surrogate without its partner, which is no character at all and which no
// encoding can write, with U+FFFD.
void replaceLoneSurrogates(QString &text);
