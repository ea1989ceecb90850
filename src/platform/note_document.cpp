#include "platform/note_document.h"

#include "platform/base/failure.h"
#include "platform/line_ends.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

namespace {

constexpr qsizetype pieceLength = 64 * 1024;

// Where a segment may end: never between the two halves of a surrogate pair.
qsizetype segmentEnd(QStringView text, qsizetype start, qsizetype lineEnd, qsizetype length)
{
    qsizetype end = qMin(start + length, lineEnd);
    if (end < lineEnd && text[end].isLowSurrogate())
        --end;
    return end;
}

// Fills the document through one cursor. Blocks that QTextCursor::insertText makes copy the
// format of the block it starts in, so a run of lines with the same break goes in with one
// call once its first break has been put in with its format.
class Filler {
public:
    Filler(QTextDocument &document, QStringView text)
        : m_cursor(&document)
        , m_text(text)
    {
        m_cursor.beginEditBlock();
    }
    ~Filler() { m_cursor.endEditBlock(); }
    Filler(const Filler &) = delete;
    Filler &operator=(const Filler &) = delete;

    void flushTo(qsizetype end)
    {
        if (end > m_pending)
            m_cursor.insertText(m_text.sliced(m_pending, end - m_pending).toString());
        m_pending = end;
    }

    // Text goes in piece by piece, each piece a copy, so that the whole text is never held
    // three times.
    void flushAfterBreak(qsizetype end)
    {
        if (end - m_pending >= pieceLength)
            flushTo(end);
    }

    void breakBlock(BlockBreak kind, qsizetype resumeAt)
    {
        m_cursor.insertBlock(blockFormatFor(kind));
        m_current = kind;
        m_pending = resumeAt;
    }

    // The first block has no break before it, so the first break always starts a run.
    bool continuesRun(BlockBreak kind) const { return kind == m_current; }

private:
    QTextCursor m_cursor;
    QStringView m_text;
    qsizetype m_pending = 0;
    BlockBreak m_current = BlockBreak::Typed;
};

} // namespace

void checkNoteLimits(QStringView text)
{
    if (text.size() > noteCharacterLimit)
        throw Failure(QStringLiteral("The document is too large to show: %1 characters, at most "
                                     "%2 can be shown")
                          .arg(text.size())
                          .arg(noteCharacterLimit));
    qsizetype lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const FoundBreak found = breakAt(text, i);
        if (found.length == 0)
            continue;
        i += found.length - 1;
        if (++lines > noteLineLimit)
            throw Failure(QStringLiteral("The document has too many lines to show: more than %1")
                              .arg(noteLineLimit));
    }
}

std::unique_ptr<QTextDocument> buildNoteDocument(QString text, const NoteDocumentSettings &settings,
                                                 QThread *owner, qsizetype segmentLength)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(settings.font);
    document->setDefaultTextOption(settings.textOption);
    document->setDocumentMargin(settings.margin);
    document->setUseDesignMetrics(settings.designMetrics);
    document->setMaximumBlockCount(settings.maximumBlockCount);

    // One edit, so that the layout hears of the text once and lays nothing out yet.
    {
        Filler filler(*document, text);
        qsizetype lineStart = 0;
        for (qsizetype i = 0;; ++i) {
            const bool atEnd = i == text.size();
            const FoundBreak found = atEnd ? FoundBreak{BlockBreak::Typed, 0} : breakAt(text, i);
            if (!atEnd && found.length == 0)
                continue;
            if (i - lineStart > segmentLength) {
                filler.flushTo(lineStart);
                qsizetype end = segmentEnd(text, lineStart, i, segmentLength);
                filler.flushTo(end);
                for (qsizetype start = end; start < i; start = end) {
                    end = segmentEnd(text, start, i, segmentLength);
                    filler.breakBlock(BlockBreak::Segment, start);
                    filler.flushTo(end);
                }
            }
            if (atEnd)
                break;
            if (!filler.continuesRun(found.kind)) {
                filler.flushTo(i);
                filler.breakBlock(found.kind, i + found.length);
            }
            i += found.length - 1;
            lineStart = i + 1;
            filler.flushAfterBreak(lineStart);
        }
        filler.flushTo(text.size());
    }

    text = QString();

    // The note box gives every block a layout object when it takes the document; making them
    // here spares the GUI thread those allocations. The text goes first, so it and the layouts
    // are never held together.
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next())
        block.layout();

    document->setUndoRedoEnabled(true);
    document->moveToThread(owner);
    return document;
}
