#include "bench_documents.h"

#include <iterator>
#include <random>

namespace {

const char *const latinWords[] = {"lorem", "ipsum", "dolor", "sit",  "amet",     "café",
                                  "naïve", "data",  "über",  "view", "document", "résumé",
                                  "the",   "of",    "and",   "page", "content",  "link"};

// Lower-case Cyrillic letters are 0xE0-0xFF in windows-1251.
QByteArray cyrillicWord(std::mt19937 &random)
{
    QByteArray word;
    const int letters = 2 + int(random() % 9);
    for (int i = 0; i < letters; ++i)
        word += char(0xE0 + random() % 32);
    return word;
}

QByteArray latinWord(std::mt19937 &random)
{
    return latinWords[random() % std::size(latinWords)];
}

QByteArray sentence(std::mt19937 &random, bool cyrillic)
{
    QByteArray text;
    const int words = 6 + int(random() % 10);
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            text += ' ';
        text += cyrillic ? cyrillicWord(random) : latinWord(random);
    }
    return text;
}

// One item of a page: a few lines of markup, each indented, ending with lineEnd (or nothing).
QByteArray item(std::mt19937 &random, int index, bool cyrillic, const QByteArray &lineEnd)
{
    const QByteArray indent = lineEnd.isEmpty() ? QByteArray() : QByteArray("  ");
    const QByteArray n = QByteArray::number(index);
    QByteArray out;
    out += "<div class=\"item item-" + QByteArray::number(index % 7) + "\" id=\"n" + n + "\">" +
           lineEnd;
    out += indent + "<a href=\"https://example.org/articles/" + n +
           "?ref=" + QByteArray::number(quint32(random()), 16) + "\">" +
           sentence(random, cyrillic) + "</a>" + lineEnd;
    out += indent + "<p>" + sentence(random, cyrillic) + "</p>" + lineEnd;
    out += indent + "<p>" + sentence(random, cyrillic) + ", " + sentence(random, cyrillic) +
           ".</p>" + lineEnd;
    out += "</div>" + lineEnd;
    return out;
}

QByteArray page(qsizetype bytes, bool cyrillic, const QByteArray &lineEnd)
{
    std::mt19937 random(20240229);
    const QByteArray charset = cyrillic ? "windows-1251" : "utf-8";
    QByteArray out = "<!DOCTYPE html>" + lineEnd + "<html>" + lineEnd + "<head>" + lineEnd +
                     "<meta charset=\"" + charset + "\">" + lineEnd +
                     "<title>Benchmark page</title>" + lineEnd + "</head>" + lineEnd + "<body>" +
                     lineEnd;
    const QByteArray tail = "</body>" + lineEnd + "</html>" + lineEnd;
    out.reserve(bytes + 1024);
    for (int index = 0; out.size() + tail.size() < bytes; ++index)
        out += item(random, index, cyrillic, lineEnd);
    return out + tail;
}

} // namespace

QByteArray multiLineHtml(qsizetype bytes)
{
    return page(bytes, false, "\n");
}

QByteArray singleLineHtml(qsizetype bytes)
{
    return page(bytes, false, {});
}

QByteArray cyrillicHtml(qsizetype bytes)
{
    return page(bytes, true, "\r\n");
}
