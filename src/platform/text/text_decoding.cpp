#include "platform/text/text_decoding.h"

#include "platform/base/lone_surrogates.h"
#include "platform/text/charset_prescan.h"
#include "platform/text/content_type.h"
#include "platform/text/encoding_labels.h"
#include "platform/text/index_decoders.h"
#include "platform/text/japanese_decoders.h"
#include "platform/text/late_meta_scan.h"

#include <QStringDecoder>

#include <optional>

namespace {

bool mayDeclareCharsetInMarkup(const QByteArray &essence)
{
    // Browsers sniff documents of unknown type too (no type, or only "*/*"), so those may well be
    // HTML.
    return essence.isEmpty() || essence == "text/html" || essence == "application/xhtml+xml" ||
           essence == "unknown/unknown" || essence == "application/unknown";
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

std::optional<QString> decodeAs(QByteArrayView bytes, const TextEncoding *encoding)
{
    if (!encoding)
        return std::nullopt;
    switch (encoding->decoder) {
    case Decoder::Utf8:
        return decodeUnicode(bytes, QStringConverter::Utf8);
    case Decoder::Utf16BE:
        return decodeUnicode(bytes, QStringConverter::Utf16BE);
    case Decoder::Utf16LE:
        return decodeUnicode(bytes, QStringConverter::Utf16LE);
    case Decoder::SingleByte:
        return decodeSingleByte(bytes, encoding->name);
    case Decoder::Gb18030:
        return decodeGb18030(bytes);
    case Decoder::Big5:
        return decodeBig5(bytes);
    case Decoder::EucJp:
        return decodeEucJp(bytes);
    case Decoder::Iso2022Jp:
        return decodeIso2022Jp(bytes);
    case Decoder::ShiftJis:
        return decodeShiftJis(bytes);
    case Decoder::EucKr:
        return decodeEucKr(bytes);
    case Decoder::XUserDefined:
        return decodeXUserDefined(bytes);
    case Decoder::Replacement:
        // Anything at all is one error, so that nothing of the document can be misread.
        return bytes.isEmpty() ? QString() : QString(QChar::ReplacementCharacter);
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
