/*
 * Records each line break of a note's text in the format of the block after it, so text can be
 * split into blocks and rebuilt with the same characters. nextBreak finds the next break from a
 * position, and insertWithOwnBreaks uses it to turn text into blocks. textBetween walks the blocks
 * back to text and writes each stored break again. Blocks with no stored kind, which come from
 * typing, come out as CR LF.
 */
#include "platform/note/block_breaks.h"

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

FoundBreak nextBreak(QStringView text, qsizetype from)
{
    const char16_t *const chars = text.utf16();
    for (qsizetype i = from; i < text.size(); ++i) {
        // Nearly every character lies between CR and U+2029; one comparison passes them by.
        const char16_t c = chars[i];
        // The subtraction wraps below CR, so only characters strictly between CR and U+2029 are
        // skipped. For example, 'a' gives 0x53, below 0x201B, while LF wraps to 0xFFFC and goes on
        // to the switch.
        if (char16_t(c - u'\r' - 1) < char16_t(0x2029 - u'\r' - 1))
            continue;
        switch (c) {
        case u'\n':
            return {i, BlockBreak::LF, 1};
        case u'\r':
            return i + 1 < text.size() && chars[i + 1] == u'\n' ? FoundBreak{i, BlockBreak::CRLF, 2}
                                                                : FoundBreak{i, BlockBreak::CR, 1};
        case 0x2029:
            return {i, BlockBreak::ParagraphSeparator, 1};
        case 0xFDD0:
            return {i, BlockBreak::FrameStart, 1};
        case 0xFDD1:
            return {i, BlockBreak::FrameEnd, 1};
        default:
            break;
        }
    }
    // With no break, at is the text's size, so callers take the rest of the text from lineStart.
    return {text.size(), BlockBreak::Typed, 0};
}

QString textBetween(const QTextDocument &document, int from, int to)
{
    QString text;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        // The break before a block sits just before its first position.
        if (block.position() > from)
            text += breakText(blockBreak(block));
        const int start = qMax(from, block.position()) - block.position();
        // A block's length counts its trailing separator, hence the -1.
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
    // Example: "a\nb\r" inserts "a", an LF block, "b", a CR block and then an empty rest, leaving
    // an empty last block.
    for (FoundBreak found = nextBreak(text, 0); found.length > 0;
         found = nextBreak(text, lineStart)) {
        cursor.insertText(text.sliced(lineStart, found.at - lineStart).toString());
        cursor.insertBlock(blockFormatFor(found.kind));
        lineStart = found.at + found.length;
    }
    cursor.insertText(text.sliced(lineStart).toString());
    cursor.endEditBlock();
}
