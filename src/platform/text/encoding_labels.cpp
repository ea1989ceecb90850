/*
 * Maps an encoding label to one entry of a fixed table, where each encoding keeps every label that
 * names it. A lookup trims ASCII whitespace off the label, then walks the entries in table order.
 * It splits each entry's label string at its spaces and compares each whole label without regard
 * to letter case. The result points into the table, which has static storage, so it stays valid
 * for the whole run; nullptr means no entry holds the label.
 */
#include "platform/text/encoding_labels.h"

#include "platform/text/ascii.h"

namespace {

// Holds an encoding with all its labels in one string, which encodingForLabel splits in place as
// it scans, with no copy.
struct LabelledEncoding {
    TextEncoding encoding;
    // A match needs the whole span between spaces, so "utf8" never matches the tail of
    // "x-unicode20utf8".
    const char *labels; // lower case, separated by single spaces
};

// The labels browsers accept, per encoding.
const LabelledEncoding encodings[] = {
    {{"UTF-8", Decoder::Utf8},
     "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {{"IBM866", Decoder::SingleByte}, "866 cp866 csibm866 ibm866"},
    {{"ISO-8859-2", Decoder::SingleByte},
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {{"ISO-8859-3", Decoder::SingleByte},
     "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {{"ISO-8859-4", Decoder::SingleByte},
     "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {{"ISO-8859-5", Decoder::SingleByte},
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 "
     "iso_8859-5:1988"},
    {{"ISO-8859-6", Decoder::SingleByte},
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e "
     "iso-8859-6-i iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {{"ISO-8859-7", Decoder::SingleByte},
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 "
     "iso_8859-7 iso_8859-7:1987 sun_eu_greek"},
    {{"ISO-8859-8", Decoder::SingleByte},
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 "
     "iso_8859-8 iso_8859-8:1988 visual"},
    {{"ISO-8859-8-I", Decoder::SingleByte}, "csiso88598i iso-8859-8-i logical"},
    {{"ISO-8859-10", Decoder::SingleByte},
     "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {{"ISO-8859-13", Decoder::SingleByte}, "iso-8859-13 iso8859-13 iso885913"},
    {{"ISO-8859-14", Decoder::SingleByte}, "iso-8859-14 iso8859-14 iso885914"},
    {{"ISO-8859-15", Decoder::SingleByte},
     "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {{"ISO-8859-16", Decoder::SingleByte}, "iso-8859-16"},
    {{"KOI8-R", Decoder::SingleByte}, "cskoi8r koi koi8 koi8-r koi8_r"},
    {{"KOI8-U", Decoder::SingleByte}, "koi8-ru koi8-u"},
    {{"macintosh", Decoder::SingleByte}, "csmacintosh mac macintosh x-mac-roman"},
    {{"windows-874", Decoder::SingleByte},
     "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {{"windows-1250", Decoder::SingleByte}, "cp1250 windows-1250 x-cp1250"},
    {{"windows-1251", Decoder::SingleByte}, "cp1251 windows-1251 x-cp1251"},
    {{"windows-1252", Decoder::SingleByte},
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 "
     "iso88591 iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {{"windows-1253", Decoder::SingleByte}, "cp1253 windows-1253 x-cp1253"},
    {{"windows-1254", Decoder::SingleByte},
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 "
     "latin5 windows-1254 x-cp1254"},
    {{"windows-1255", Decoder::SingleByte}, "cp1255 windows-1255 x-cp1255"},
    {{"windows-1256", Decoder::SingleByte}, "cp1256 windows-1256 x-cp1256"},
    {{"windows-1257", Decoder::SingleByte}, "cp1257 windows-1257 x-cp1257"},
    {{"windows-1258", Decoder::SingleByte}, "cp1258 windows-1258 x-cp1258"},
    {{"x-mac-cyrillic", Decoder::SingleByte}, "x-mac-cyrillic x-mac-ukrainian"},
    {{"GBK", Decoder::Gb18030},
     "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {{"gb18030", Decoder::Gb18030}, "gb18030"},
    {{"Big5", Decoder::Big5}, "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {{"EUC-JP", Decoder::EucJp}, "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {{"ISO-2022-JP", Decoder::Iso2022Jp}, "csiso2022jp iso-2022-jp"},
    {{"Shift_JIS", Decoder::ShiftJis},
     "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {{"EUC-KR", Decoder::EucKr},
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 "
     "ksc_5601 windows-949"},
    {{"UTF-16BE", Decoder::Utf16BE}, "unicodefffe utf-16be"},
    {{"UTF-16LE", Decoder::Utf16LE},
     "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    // ISO-2022-KR, ISO-2022-CN and HZ, which can smuggle markup past a filter that reads them
    // as ASCII, so browsers show nothing of them.
    {{"replacement", Decoder::Replacement},
     "csiso2022kr hz-gb-2312 iso-2022-cn iso-2022-cn-ext iso-2022-kr replacement"},
    // A <meta> naming it means windows-1252.
    {{"x-user-defined", Decoder::XUserDefined}, "x-user-defined"},
};

} // namespace

// For example, " UTF8\t" trims to "UTF8", which equals "utf8" in UTF-8's list without regard to
// case, so UTF-8's entry comes back.
const TextEncoding *encodingForLabel(QByteArrayView label)
{
    // Only tab, LF, FF, CR and space count as whitespace here; any other byte stays in the label
    // and then matches nothing.
    while (!label.isEmpty() && isAsciiWhitespace(label.front()))
        label = label.sliced(1);
    while (!label.isEmpty() && isAsciiWhitespace(label.back()))
        label.chop(1);
    // An empty or all-whitespace label names no encoding.
    if (label.isEmpty())
        return nullptr;

    // The first entry whose list holds the label wins.
    for (const LabelledEncoding &entry : encodings) {
        const char *candidate = entry.labels;
        while (*candidate) {
            qsizetype length = 0;
            while (candidate[length] && candidate[length] != ' ')
                ++length;
            // The measured length bounds the comparison to this one label, so "utf" does not match
            // "utf-8".
            if (label.compare(QByteArrayView(candidate, length), Qt::CaseInsensitive) == 0)
                return &entry.encoding;
            // Steps past the label and its following space, or stops on the terminator so the loop
            // ends. For "866 cp866", a length of 3 moves on to "cp866", then a length of 5 lands
            // on the terminator.
            candidate += candidate[length] ? length + 1 : length;
        }
    }
    // A label with inner whitespace, such as "utf 8", also lands here, since no label in the table
    // holds a space.
    return nullptr;
}
