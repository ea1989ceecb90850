#include "platform/text/text_decoding.h"

#include "platform/base/lone_surrogates.h"
#include "platform/text/charset_prescan.h"
#include "platform/text/content_type.h"
#include "platform/text/encoding_labels.h"
#include "platform/text/index_decoders.h"
#include "platform/text/late_meta_scan.h"

#include <QStringDecoder>

#include <cstring>
#include <optional>

namespace {

bool mayDeclareCharsetInMarkup(const QByteArray &essence)
{
    // Browsers sniff documents of unknown type too, so those may well be HTML.
    return essence.isEmpty() || essence == "text/html" || essence == "application/xhtml+xml" ||
           essence == "unknown/unknown" || essence == "application/unknown" || essence == "*/*";
}

QString decodeUnicode(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    // Any byte-order mark has been taken off already, so a U+FEFF still at the start is text.
    // Stateless turns a sequence cut short by the end of the document into U+FFFD.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless |
                                         QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    // Qt's UTF-16 decoders pass unpaired surrogates through; browsers show U+FFFD for them.
    if (encoding != QStringConverter::Utf8)
        replaceLoneSurrogates(text);
    return text;
}

// ICU's IBM PC code pages (Shift_JIS here) trade 0x1A, 0x1C and 0x7F around the way DOS
// did; browsers read those bytes as ASCII.
bool swapsPcControls(const char *decoderName)
{
    QStringDecoder probe(decoderName);
    const QString decoded = probe.decode(QByteArrayView("\x1a", 1));
    return decoded.size() == 1 && decoded.front() == QChar(0x1c);
}

// Within decoded text that holds no U+001A from the document itself, a U+001A is ICU's stand-in
// for invalid input.
void finishPiece(QChar *begin, QChar *end, bool pcControls)
{
    if (!pcControls) {
        // Qt's vectorised search, since a piece seldom holds one: a plain loop over every
        // character took longer than ICU's decoding itself.
        const QStringView piece(begin, end);
        for (qsizetype at = piece.indexOf(QChar(0x1a)); at >= 0;
             at = piece.indexOf(QChar(0x1a), at + 1))
            begin[at] = QChar::ReplacementCharacter;
        return;
    }
    for (QChar *c = begin; c != end; ++c) {
        switch (c->unicode()) {
        case 0x1a:
            *c = QChar::ReplacementCharacter;
            break;
        case 0x1c:
            *c = QChar(0x1a);
            break;
        case 0x7f:
            *c = QChar(0x1c);
            break;
        }
    }
}

// ICU shows some invalid input as U+001A instead of U+FFFD, and a document may hold that character
// for real. So the input is decoded in pieces that each end after the byte(s) decoding to U+001A:
// those come out last, and any other U+001A in the piece stands for invalid input.
std::optional<QString> decodeLegacy(QByteArrayView bytes, const char *decoderName)
{
    QStringDecoder decoder(decoderName);
    if (!decoder.isValid())
        return std::nullopt;
    const bool pcControls = swapsPcControls(decoderName);
    const char subByte = pcControls ? '\x7f' : '\x1a';
    // Line feeds after the end make the decoder give up on a sequence cut short there.
    const QByteArrayView flush("\n\n\n\n");

    QString text(decoder.requiredSpace(bytes.size() + flush.size()), Qt::Uninitialized);
    QChar *out = text.data();
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const auto *found = static_cast<const char *>(
            std::memchr(bytes.data() + pos, subByte, size_t(bytes.size() - pos)));
        qsizetype end = found ? found - bytes.data() + 1 : bytes.size();
        qsizetype subBytes = found ? 1 : 0;
        while (found && end < bytes.size() && bytes[end] == subByte) {
            ++end;
            ++subBytes;
        }

        QChar *const begin = out;
        out = decoder.appendToBuffer(out, bytes.sliced(pos, end - pos));
        QChar *real = out;
        while (subBytes > 0 && real != begin && real[-1] == QChar(0x1a)) {
            --real;
            --subBytes;
        }
        finishPiece(begin, real, pcControls);
        for (QChar *c = real; c != out; ++c)
            *c = QLatin1Char(subByte);
        pos = end;
    }

    QChar *const begin = out;
    out = decoder.appendToBuffer(out, flush);
    while (out != begin && out[-1] == u'\n')
        --out;
    finishPiece(begin, out, pcControls);

    text.truncate(out - text.constData());
    return text;
}

std::optional<QString> decodeAs(QByteArrayView bytes, const TextEncoding *encoding)
{
    if (!encoding)
        return std::nullopt;
    switch (encoding->decoder) {
    case Decoder::None:
        break;
    case Decoder::Qt:
        // Qt decodes the Unicode encodings itself; everything else goes through ICU.
        if (std::optional<QStringConverter::Encoding> builtIn =
                QStringConverter::encodingForName(encoding->qtName))
            return decodeUnicode(bytes, *builtIn);
        return decodeLegacy(bytes, encoding->qtName);
    case Decoder::SingleByte:
        return decodeSingleByte(bytes, encoding->name);
    case Decoder::Gb18030:
        return decodeGb18030(bytes);
    case Decoder::Big5:
        return decodeBig5(bytes);
    }
    return std::nullopt;
}

} // namespace

QString decodeDocument(const QByteArray &bytes, const QByteArray &contentType)
{
    const QByteArrayView data(bytes);
    if (data.startsWith("\xef\xbb\xbf"))
        return decodeUnicode(data.sliced(3), QStringConverter::Utf8);
    if (data.startsWith("\xff\xfe"))
        return decodeUnicode(data.sliced(2), QStringConverter::Utf16LE);
    if (data.startsWith("\xfe\xff"))
        return decodeUnicode(data.sliced(2), QStringConverter::Utf16BE);

    const ContentType type = parseContentType(contentType);
    if (std::optional<QString> text = decodeAs(data, encodingForLabel(type.charset)))
        return std::move(*text);
    // Without a declaration the encoding is only a guess, which a <meta> that the parser meets
    // further on still overrides.
    if (mayDeclareCharsetInMarkup(type.essence)) {
        if (std::optional<QString> text = decodeAs(data, prescanForEncoding(data)))
            return std::move(*text);
        if (std::optional<QString> text = decodeAs(data, scanForLateMeta(data)))
            return std::move(*text);
    }

    QStringDecoder utf8(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    text = QString(); // let go of it before decoding again
    return *decodeSingleByte(data, "windows-1252");
}
