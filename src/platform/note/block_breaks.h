#pragma once

#include <QString>
#include <QStringView>

class QTextBlock;
class QTextBlockFormat;
class QTextCursor;
class QTextDocument;

// What comes before a block of the note: the line break that the document had there, a
// display segment's boundary inside a long line (no text at all), or, for a block made by
// typing, CR LF. It lives in the block's format, so undo and redo put it back with the block.
enum class BlockBreak { LF, CRLF, CR, ParagraphSeparator, FrameStart, FrameEnd, Segment, Typed };

BlockBreak blockBreak(const QTextBlock &block);
QTextBlockFormat blockFormatFor(BlockBreak kind);

// The first line break in text from a position on: where it starts, its kind and how many
// characters it takes; at the end of the text with length 0 where there is none.
struct FoundBreak {
    qsizetype at;
    BlockBreak kind;
    int length;
};
FoundBreak nextBreak(QStringView text, qsizetype from);

// The document's text between two positions, every break as the document had it and nothing
// at a segment boundary.
QString textBetween(const QTextDocument &document, int from, int to);

// Inserts text at the cursor as one step, each of its own line breaks kept as it is.
void insertWithOwnBreaks(QTextCursor &cursor, QStringView text);
