#include "platform/note/note_document.h"

#include "platform/base/failure.h"
#include "platform/note/block_breaks.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr qsizetype pieceLength = 64 * 1024;

// How many lines or blocks go by between looks at the cancel flag.
constexpr int cancelCheckInterval = 4096;

// Counts steps and raises Cancelled, now and then, once the flag is set.
class CancelCheck {
public:
    explicit CancelCheck(const std::atomic<bool> &cancelled)
        : m_cancelled(cancelled)
    {
    }
    void step()
    {
        if (++m_steps % cancelCheckInterval == 0 && m_cancelled.load(std::memory_order_relaxed))
            throw Cancelled();
    }

private:
    const std::atomic<bool> &m_cancelled;
    int m_steps = 0;
};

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

// Puts text into an empty document, each long line in segments; one edit, so that the document
// signals its change once.
void fillDocument(QTextDocument &document, QStringView text, qsizetype segmentLength,
                  CancelCheck &check)
{
    Filler filler(document, text);
    qsizetype lineStart = 0;
    for (;;) {
        check.step();
        const FoundBreak found = nextBreak(text, lineStart);
        if (found.at - lineStart > segmentLength) {
            filler.flushTo(lineStart);
            qsizetype end = segmentEnd(text, lineStart, found.at, segmentLength);
            filler.flushTo(end);
            for (qsizetype start = end; start < found.at; start = end) {
                check.step();
                end = segmentEnd(text, start, found.at, segmentLength);
                filler.breakBlock(BlockBreak::Segment, start);
                filler.flushTo(end);
            }
        }
        if (found.length == 0)
            break;
        if (!filler.continuesRun(found.kind)) {
            filler.flushTo(found.at);
            filler.breakBlock(found.kind, found.at + found.length);
        }
        lineStart = found.at + found.length;
        filler.flushAfterBreak(lineStart);
    }
    filler.flushTo(text.size());
}

// A plain-text layout that hears of a change within one block lays that block out at once, and
// glyphs shaped on a worker thread must never reach the GUI thread; of several blocks it only
// clears their layouts.
void attachLayout(QTextDocument &document)
{
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
}

} // namespace

void checkNoteLimits(QStringView text)
{
    if (text.size() > noteCharacterLimit)
        throw Failure(QStringLiteral("The document is too large to show: %1 characters, at most "
                                     "%2 can be shown")
                          .arg(text.size())
                          .arg(noteCharacterLimit));
    qsizetype lines = 1;
    for (FoundBreak found = nextBreak(text, 0); found.length > 0;
         found = nextBreak(text, found.at + found.length)) {
        if (++lines > noteLineLimit)
            throw Failure(QStringLiteral("The document has too many lines to show: more than %1")
                              .arg(noteLineLimit));
    }
}

std::unique_ptr<QTextDocument> buildNoteDocument(QString text, const NoteDocumentSettings &settings,
                                                 const std::atomic<bool> &cancelled,
                                                 qsizetype segmentLength)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(settings.font);
    document->setDefaultTextOption(settings.textOption);
    document->setDocumentMargin(settings.margin);
    document->setUseDesignMetrics(settings.designMetrics);
    document->setMaximumBlockCount(settings.maximumBlockCount);

    CancelCheck check(cancelled);
    fillDocument(*document, text, segmentLength, check);
    text = QString();

    // The note box gives every block a layout object when it takes the document; making them
    // here spares the GUI thread those allocations. The text goes first, so it and the layouts
    // are never held together.
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
        check.step();
        block.layout();
    }

    if (document->blockCount() > 1)
        attachLayout(*document);
    document->setUndoRedoEnabled(true);
    return document;
}

void finishNoteDocument(QTextDocument &document)
{
    if (document.blockCount() == 1)
        attachLayout(document);
}
