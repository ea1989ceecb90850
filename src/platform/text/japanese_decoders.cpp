#include "platform/text/japanese_decoders.h"

#include "platform/text/decoder_output.h"
#include "platform/text/encoding_indexes.h"

namespace {

bool isEucByte(uchar byte)
{
    return byte >= 0xa1 && byte <= 0xfe;
}

// Half-width katakana, from its byte's offset in the run of them.
constexpr char16_t halfWidthKatakana = 0xff61;

// Where ISO-2022-JP's decoder stands between two bytes.
enum class Iso2022JpState { Ascii, Roman, Katakana, LeadByte, TrailByte, EscapeStart, Escape };

} // namespace

QString decodeEucJp(QByteArrayView bytes)
{
    const auto *in = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    DecoderOutput output(size);
    char16_t *out = output.begin;
    qsizetype i = 0;
    while (i < size) {
        const uchar lead = in[i++];
        if (lead < 0x80) {
            *out++ = lead;
            continue;
        }
        if (lead != 0x8e && lead != 0x8f && !isEucByte(lead)) {
            *out++ = replacementCharacter;
            continue;
        }
        // A sequence cut short by the end is one error, however far it got.
        if (i == size) {
            *out++ = replacementCharacter;
            break;
        }
        if (lead == 0x8e && in[i] >= 0xa1 && in[i] <= 0xdf) {
            *out++ = char16_t(halfWidthKatakana + in[i++] - 0xa1);
            continue;
        }
        // 0x8F moves the sequence over to jis0212, one byte on.
        const char16_t *index = jis0208Index;
        uchar first = lead;
        if (lead == 0x8f && isEucByte(in[i])) {
            index = jis0212Index;
            first = in[i++];
            if (i == size) {
                *out++ = replacementCharacter;
                break;
            }
        }
        const uchar last = in[i];
        const char16_t character =
            isEucByte(first) && isEucByte(last) ? index[(first - 0xa1) * 94 + last - 0xa1] : 0;
        *out++ = character ? character : replacementCharacter;
        // Only an ASCII byte that ended a sequence is read again.
        if (character || last >= 0x80)
            ++i;
    }
    return output.finish(out);
}

QString decodeShiftJis(QByteArrayView bytes)
{
    const auto *in = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    DecoderOutput output(size);
    char16_t *out = output.begin;
    qsizetype i = 0;
    while (i < size) {
        const uchar lead = in[i++];
        if (lead <= 0x80) {
            *out++ = lead;
            continue;
        }
        if (lead >= 0xa1 && lead <= 0xdf) {
            *out++ = char16_t(halfWidthKatakana + lead - 0xa1);
            continue;
        }
        if (!((lead >= 0x81 && lead <= 0x9f) || (lead >= 0xe0 && lead <= 0xfc))) {
            *out++ = replacementCharacter;
            continue;
        }
        if (i == size) {
            *out++ = replacementCharacter;
            break;
        }
        const uchar trail = in[i];
        char16_t character = 0;
        if ((trail >= 0x40 && trail <= 0x7e) || (trail >= 0x80 && trail <= 0xfc)) {
            const int pointer =
                (lead - (lead < 0xa0 ? 0x81 : 0xc1)) * 188 + trail - (trail < 0x7f ? 0x40 : 0x41);
            // The rows the index leaves for user-defined characters are the Private Use Area.
            character = pointer >= 8836 && pointer <= 10715 ? char16_t(0xe000 - 8836 + pointer)
                                                            : jis0208Index[pointer];
        }
        *out++ = character ? character : replacementCharacter;
        if (character || trail >= 0x80)
            ++i;
    }
    return output.finish(out);
}

QString decodeIso2022Jp(QByteArrayView bytes)
{
    using State = Iso2022JpState;
    const auto *in = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    DecoderOutput output(size);
    char16_t *out = output.begin;
    State state = State::Ascii;
    // The state that the last escape sequence chose, which an invalid one falls back to.
    State outputState = State::Ascii;
    uchar lead = 0;
    // The standard's output flag: set by an escape sequence, unset by anything else, so that two
    // escape sequences in a row are an error.
    bool afterEscape = false;
    qsizetype i = 0;
    for (;;) {
        if (i == size) {
            if (state == State::Escape) {
                // The escape's second byte is read again in the state before it.
                *out++ = replacementCharacter;
                state = outputState;
                afterEscape = false;
                --i;
                continue;
            }
            if (state == State::TrailByte || state == State::EscapeStart)
                *out++ = replacementCharacter;
            break;
        }
        const uchar byte = in[i++];
        if (byte == 0x1b && state != State::EscapeStart && state != State::Escape) {
            if (state == State::TrailByte)
                *out++ = replacementCharacter;
            state = State::EscapeStart;
            continue;
        }
        switch (state) {
        case State::Ascii:
        case State::Roman:
        case State::Katakana:
            afterEscape = false;
            if (state == State::Katakana)
                *out++ = byte >= 0x21 && byte <= 0x5f ? char16_t(halfWidthKatakana + byte - 0x21)
                                                      : replacementCharacter;
            else if (byte >= 0x80 || byte == 0x0e || byte == 0x0f)
                *out++ = replacementCharacter;
            else if (state == State::Roman && byte == 0x5c)
                *out++ = 0x00a5;
            else if (state == State::Roman && byte == 0x7e)
                *out++ = 0x203e;
            else
                *out++ = byte;
            break;
        case State::LeadByte:
            afterEscape = false;
            if (byte >= 0x21 && byte <= 0x7e) {
                lead = byte;
                state = State::TrailByte;
            } else {
                *out++ = replacementCharacter;
            }
            break;
        case State::TrailByte: {
            state = State::LeadByte;
            const char16_t character =
                byte >= 0x21 && byte <= 0x7e ? jis0208Index[(lead - 0x21) * 94 + byte - 0x21] : 0;
            *out++ = character ? character : replacementCharacter;
            break;
        }
        case State::EscapeStart:
            if (byte == 0x24 || byte == 0x28) {
                lead = byte;
                state = State::Escape;
                break;
            }
            // The byte is read again in the state before the escape.
            --i;
            afterEscape = false;
            state = outputState;
            *out++ = replacementCharacter;
            break;
        case State::Escape: {
            State chosen = State::Escape;
            if (lead == 0x28 && byte == 0x42)
                chosen = State::Ascii;
            else if (lead == 0x28 && byte == 0x4a)
                chosen = State::Roman;
            else if (lead == 0x28 && byte == 0x49)
                chosen = State::Katakana;
            else if (lead == 0x24 && (byte == 0x40 || byte == 0x42))
                chosen = State::LeadByte;
            if (chosen != State::Escape) {
                state = outputState = chosen;
                if (afterEscape)
                    *out++ = replacementCharacter;
                afterEscape = true;
                break;
            }
            // Both bytes after the escape are read again in the state before it.
            i -= 2;
            afterEscape = false;
            state = outputState;
            *out++ = replacementCharacter;
            break;
        }
        }
    }
    return output.finish(out);
}
