#include "platform/text/index_decoders.h"

#include "platform/text/decoder_output.h"
#include "platform/text/encoding_indexes.h"

#include <algorithm>
#include <cstring>

namespace {

// The code point of a four-byte gb18030 sequence, or 0 for none.
char32_t gb18030RangesCodePoint(std::uint32_t pointer)
{
    if ((pointer > 39419 && pointer < 189000) || pointer > 1237575)
        return 0;
    // The one four-byte sequence that the ranges would place elsewhere.
    if (pointer == 7457)
        return 0xE7C7;
    const Gb18030Range *after = std::upper_bound(
        gb18030Ranges, gb18030Ranges + gb18030RangeCount, pointer,
        [](std::uint32_t p, const Gb18030Range &range) { return p < range.pointer; });
    const Gb18030Range &range = after[-1];
    return range.codePoint + (pointer - range.pointer);
}

bool isDigit(uchar byte)
{
    return byte >= 0x30 && byte <= 0x39;
}

bool isLead(uchar byte)
{
    return byte >= 0x81 && byte <= 0xfe;
}

// The loop gb18030 and Big5 share: an ASCII byte is itself, 0x80 is byte80, other bytes outside
// 0x81-0xFE are errors, and so is a lead byte at the very end. From any other lead byte,
// readSequence(bytes, how many are left, out) writes what the sequence stands for and returns how
// many bytes it took: only the lead byte when an ASCII byte broke the sequence, since that byte is
// read again.
template <typename ReadSequence>
QString decodeDoubleByte(QByteArrayView bytes, char16_t byte80, ReadSequence readSequence)
{
    const auto *in = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    DecoderOutput output(size);
    char16_t *out = output.begin;
    qsizetype i = 0;
    while (i < size) {
        const uchar lead = in[i];
        if (lead < 0x80) {
            *out++ = lead;
            ++i;
        } else if (!isLead(lead)) {
            *out++ = lead == 0x80 ? byte80 : replacementCharacter;
            ++i;
        } else if (i + 1 == size) {
            *out++ = replacementCharacter;
            ++i;
        } else {
            i += readSequence(in + i, size - i, out);
        }
    }
    return output.finish(out);
}

} // namespace

std::optional<QString> decodeSingleByte(QByteArrayView bytes, const char *encodingName)
{
    const auto *index = std::find_if(singleByteIndexes, singleByteIndexes + singleByteIndexCount,
                                     [&](const SingleByteIndex &entry) {
                                         return std::strcmp(entry.encoding, encodingName) == 0;
                                     });
    if (index == singleByteIndexes + singleByteIndexCount)
        return std::nullopt;

    // One lookup a byte, with no branch on whether it is ASCII.
    char16_t characters[256];
    for (int byte = 0; byte < 0x80; ++byte)
        characters[byte] = char16_t(byte);
    std::copy(index->characters, index->characters + 0x80, characters + 0x80);

    DecoderOutput output(bytes.size());
    const auto *in = reinterpret_cast<const uchar *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        output.begin[i] = characters[in[i]];
    return output.finish(output.begin + bytes.size());
}

QString decodeGb18030(QByteArrayView bytes)
{
    return decodeDoubleByte(
        bytes, 0x20AC, [](const uchar *in, qsizetype available, char16_t *&out) {
            const uchar second = in[1];
            if (isDigit(second)) {
                // A four-byte sequence cut short by the end is one error.
                if (available == 2 || (isLead(in[2]) && available == 3)) {
                    *out++ = replacementCharacter;
                    return available;
                }
                // Anything but a full four-byte sequence is an error, and everything after the
                // first byte is read again.
                if (!isLead(in[2]) || !isDigit(in[3])) {
                    *out++ = replacementCharacter;
                    return qsizetype(1);
                }
                const std::uint32_t pointer = (in[0] - 0x81) * 12600 + (second - 0x30) * 1260 +
                                              (in[2] - 0x81) * 10 + (in[3] - 0x30);
                const char32_t codePoint = gb18030RangesCodePoint(pointer);
                out = put(out, codePoint ? codePoint : replacementCharacter);
                return qsizetype(4);
            }
            char16_t character = 0;
            if ((second >= 0x40 && second <= 0x7e) || (second >= 0x80 && second <= 0xfe))
                character =
                    gb18030Index[(in[0] - 0x81) * 190 + second - (second < 0x7f ? 0x40 : 0x41)];
            *out++ = character ? character : replacementCharacter;
            return qsizetype(character || second >= 0x80 ? 2 : 1);
        });
}

QString decodeBig5(QByteArrayView bytes)
{
    return decodeDoubleByte(
        bytes, replacementCharacter, [](const uchar *in, qsizetype, char16_t *&out) {
            const uchar trail = in[1];
            int pointer = -1;
            if ((trail >= 0x40 && trail <= 0x7e) || (trail >= 0xa1 && trail <= 0xfe))
                pointer = (in[0] - 0x81) * 157 + trail - (trail < 0x7f ? 0x40 : 0x62);
            // Four pointers stand for a letter with a combining mark, which the index can't hold.
            if (pointer == 1133 || pointer == 1135 || pointer == 1164 || pointer == 1166) {
                *out++ = pointer < 1164 ? 0x00CA : 0x00EA;
                *out++ = pointer == 1133 || pointer == 1164 ? 0x0304 : 0x030C;
                return qsizetype(2);
            }
            const char32_t codePoint = pointer >= 0 ? big5Index[pointer] : 0;
            out = put(out, codePoint ? codePoint : replacementCharacter);
            return qsizetype(codePoint || trail >= 0x80 ? 2 : 1);
        });
}

QString decodeEucKr(QByteArrayView bytes)
{
    return decodeDoubleByte(
        bytes, replacementCharacter, [](const uchar *in, qsizetype, char16_t *&out) {
            const uchar trail = in[1];
            const char16_t character = trail >= 0x41 && trail <= 0xfe
                                           ? eucKrIndex[(in[0] - 0x81) * 190 + trail - 0x41]
                                           : 0;
            *out++ = character ? character : replacementCharacter;
            return qsizetype(character || trail >= 0x80 ? 2 : 1);
        });
}

QString decodeXUserDefined(QByteArrayView bytes)
{
    DecoderOutput output(bytes.size());
    const auto *in = reinterpret_cast<const uchar *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        output.begin[i] = in[i] < 0x80 ? char16_t(in[i]) : char16_t(0xf700 + in[i]);
    return output.finish(output.begin + bytes.size());
}
