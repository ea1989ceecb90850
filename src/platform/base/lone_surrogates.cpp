#include "platform/base/lone_surrogates.h"

void replaceLoneSurrogates(QString &text)
{
    // Reads first: a text without lone surrogates, the usual case, is not detached.
    const QChar *const begin = text.constData();
    const QChar *const end = begin + text.size();
    for (const QChar *c = begin; c != end; ++c) {
        if (c->isHighSurrogate() && c + 1 != end && c[1].isLowSurrogate()) {
            ++c;
            continue;
        }
        if (c->isSurrogate())
            text[c - begin] = QChar::ReplacementCharacter;
    }
}
