/*
 * Builds synthetic HTML pages of a requested size from a fixed-seed Mersenne Twister, so a call
 * with the same arguments returns the same bytes. page writes a head whose charset matches the
 * script. It then appends numbered item blocks, each filled by sentence from the per-script word
 * generators, until the page plus its closing tags reaches the size. The public functions only
 * choose the script and the line ending; an empty line ending also drops the indentation.
 */
#include "bench_documents.h"

#include <iterator>
#include <random>

namespace {

// Order matters: page indexes its charset list by the enumerator's integer value.
enum class Script { Latin, Cyrillic, Japanese, Korean };

const char *const latinWords[] = {"lorem", "ipsum", "dolor", "sit",  "amet",     "café",
                                  "naïve", "data",  "über",  "view", "document", "résumé",
                                  "the",   "of",    "and",   "page", "content",  "link"};

// Lower-case Cyrillic letters are 0xE0-0xFF in windows-1251.
QByteArray cyrillicWord(std::mt19937 &random)
{
    QByteArray word;
    // Between 2 and 10 letters, each one of the 32 byte values starting at 0xE0.
    const int letters = 2 + int(random() % 9);
    for (int i = 0; i < letters; ++i)
        word += char(0xE0 + random() % 32);
    return word;
}

QByteArray latinWord(std::mt19937 &random)
{
    return latinWords[random() % std::size(latinWords)];
}

// Two-byte sequences that all stand for a character: Shift_JIS kanji of JIS X 0208 rows 17-46
// (leads 0x89-0x97) and hiragana.
QByteArray japaneseWord(std::mt19937 &random)
{
    QByteArray word;
    const int characters = 1 + int(random() % 4);
    for (int i = 0; i < characters; ++i) {
        if (random() % 2) {
            const int trail = int(random() % 188);
            word += char(0x89 + random() % 15);
            // Maps trail 0-187 onto 0x40-0x7E and 0x80-0xFC, stepping over 0x7F: trail 0x3E gives
            // 0x7E and trail 0x3F gives 0x80.
            word += char(trail + (trail < 0x3f ? 0x40 : 0x41));
        } else {
            word += char(0x82);
            // Second bytes run from 0x9F through 0xF1 after the 0x82 lead.
            word += char(0x9f + random() % 83);
        }
    }
    return word;
}

// EUC-KR hangul syllables (leads 0xB0-0xC8), each a character too.
QByteArray koreanWord(std::mt19937 &random)
{
    QByteArray word;
    const int syllables = 1 + int(random() % 4);
    for (int i = 0; i < syllables; ++i) {
        // Leads span 0xB0 to 0xC8 and trails 0xA1 to 0xFE, 25 by 94 choices.
        word += char(0xb0 + random() % 25);
        word += char(0xa1 + random() % 94);
    }
    return word;
}

QByteArray sentence(std::mt19937 &random, Script script)
{
    QByteArray text;
    // Between 6 and 15 words; Japanese words are joined without spaces.
    const int words = 6 + int(random() % 10);
    for (int i = 0; i < words; ++i) {
        if (i > 0 && script != Script::Japanese)
            text += ' ';
        switch (script) {
        case Script::Latin:
            text += latinWord(random);
            break;
        case Script::Cyrillic:
            text += cyrillicWord(random);
            break;
        case Script::Japanese:
            text += japaneseWord(random);
            break;
        case Script::Korean:
            text += koreanWord(random);
            break;
        }
    }
    return text;
}

// One item of a page: a few lines of markup, each indented, ending with lineEnd (or nothing).
QByteArray item(std::mt19937 &random, int index, Script script, const QByteArray &lineEnd)
{
    // With an empty lineEnd no indentation is added either, so an item has nothing between its
    // tags.
    const QByteArray indent = lineEnd.isEmpty() ? QByteArray() : QByteArray("  ");
    const QByteArray n = QByteArray::number(index);
    QByteArray out;
    // The class suffix cycles through 0 to 6, while the id is distinct for each index.
    out += "<div class=\"item item-" + QByteArray::number(index % 7) + "\" id=\"n" + n + "\">" +
           lineEnd;
    out += indent + "<a href=\"https://example.org/articles/" + n +
           "?ref=" + QByteArray::number(quint32(random()), 16) + "\">" + sentence(random, script) +
           "</a>" + lineEnd;
    out += indent + "<p>" + sentence(random, script) + "</p>" + lineEnd;
    out += indent + "<p>" + sentence(random, script) + ", " + sentence(random, script) + ".</p>" +
           lineEnd;
    out += "</div>" + lineEnd;
    return out;
}

QByteArray page(qsizetype bytes, Script script, const QByteArray &lineEnd)
{
    // Reseeded on every call, so equal arguments give identical pages; makeCases builds the 50 MB
    // page twice and gets the same text.
    std::mt19937 random(20240229);
    const char *const charsets[] = {"utf-8", "windows-1251", "shift_jis", "euc-kr"};
    const QByteArray charset = charsets[int(script)];
    QByteArray out = "<!DOCTYPE html>" + lineEnd + "<html>" + lineEnd + "<head>" + lineEnd +
                     "<meta charset=\"" + charset + "\">" + lineEnd +
                     "<title>Benchmark page</title>" + lineEnd + "</head>" + lineEnd + "<body>" +
                     lineEnd;
    const QByteArray tail = "</body>" + lineEnd + "</html>" + lineEnd;
    out.reserve(bytes + 1024);
    // Items are added while the page plus tail is still under bytes, so the result can pass bytes
    // by part of one item, and a bytes value below the header and tail sizes yields no items.
    for (int index = 0; out.size() + tail.size() < bytes; ++index)
        out += item(random, index, script, lineEnd);
    return out + tail;
}

} // namespace

QByteArray multiLineHtml(qsizetype bytes)
{
    return page(bytes, Script::Latin, "\n");
}

QByteArray singleLineHtml(qsizetype bytes)
{
    return page(bytes, Script::Latin, {});
}

QByteArray cyrillicHtml(qsizetype bytes)
{
    return page(bytes, Script::Cyrillic, "\r\n");
}

QByteArray japaneseHtml(qsizetype bytes)
{
    return page(bytes, Script::Japanese, "\n");
}

QByteArray koreanHtml(qsizetype bytes)
{
    return page(bytes, Script::Korean, "\n");
}
