/*
 * Keeps each line break of a loaded text by storing its kind in the format of the block that
 * follows it. breakAt classifies the character at one position, and insertWithOwnBreaks splits
 * incoming text into blocks there. textBetween walks the blocks back to text and writes each
 * stored break again, so a round trip gives the same characters. Blocks made by typing have no
 * stored kind and come out as CR LF.
 */
#include "platform/line_ends.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Where a block's break is kept in its format; a block without it was made by typing.
constexpr int breakProperty = QTextFormat::UserProperty + 1;

// Segment boundaries give no text; CRLF and Typed both fall through to CR LF.
QStringView breakText(BlockBreak kind)
{
    switch (kind) {
    case BlockBreak::LF:
        return u"\n";
    case BlockBreak::CR:
        return u"\r";
    case BlockBreak::ParagraphSeparator:
        return u"\u2029";
    case BlockBreak::FrameStart:
        return u"\uFDD0";
    case BlockBreak::FrameEnd:
        return u"\uFDD1";
    case BlockBreak::Segment:
        return {};
    case BlockBreak::CRLF:
    case BlockBreak::Typed:
        break;
    }
    return u"\r\n";
}

} // namespace

BlockBreak blockBreak(const QTextBlock &block)
{
    const QVariant kind = block.blockFormat().property(breakProperty);
    return kind.isValid() ? BlockBreak(kind.toInt()) : BlockBreak::Typed;
}

QTextBlockFormat blockFormatFor(BlockBreak kind)
{
    QTextBlockFormat format;
    if (kind != BlockBreak::Typed)
        format.setProperty(breakProperty, int(kind));
    return format;
}

FoundBreak breakAt(QStringView text, qsizetype i)
{
    // Length 0 means no break starts at i; a CR is CRLF only when an LF follows it within the
    // text.
    switch (text[i].unicode()) {
    case u'\n':
        return {BlockBreak::LF, 1};
    case u'\r':
        return i + 1 < text.size() && text[i + 1] == u'\n' ? FoundBreak{BlockBreak::CRLF, 2}
                                                           : FoundBreak{BlockBreak::CR, 1};
    case 0x2029:
        return {BlockBreak::ParagraphSeparator, 1};
    case 0xFDD0:
        return {BlockBreak::FrameStart, 1};
    case 0xFDD1:
        return {BlockBreak::FrameEnd, 1};
    default:
        return {BlockBreak::Typed, 0};
    }
}

QString textBetween(const QTextDocument &document, int from, int to)
{
    QString text;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        // The break before a block sits just before its first position.
        if (block.position() > from)
            text += breakText(blockBreak(block));
        // A block's length counts its trailing separator, hence the -1 in end. Example: blocks
        // "ab" at 0 and "cd" at 3, from 1 to 4: the first block gives "b", and the second adds its
        // break and "c".
        const int start = qMax(from, block.position()) - block.position();
        const int end = qMin(to, block.position() + block.length() - 1) - block.position();
        if (end > start)
            text += QStringView(block.text()).sliced(start, end - start);
    }
    return text;
}

void insertWithOwnBreaks(QTextCursor &cursor, QStringView text)
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size();) {
        const FoundBreak found = breakAt(text, i);
        if (found.length == 0) {
            ++i;
            continue;
        }
        // The break's kind goes into the format of the new block, where blockBreak reads it back.
        cursor.insertText(text.sliced(lineStart, i - lineStart).toString());
        cursor.insertBlock(blockFormatFor(found.kind));
        i += found.length;
        lineStart = i;
    }
    cursor.insertText(text.sliced(lineStart).toString());
    cursor.endEditBlock();
}
