#pragma once

#include <QFont>
#include <QString>
#include <QTextOption>

#include <atomic>
#include <memory>

class QTextDocument;

// A line longer than this is shown in display segments of this many characters, each its own
// block, so that no block is ever laid out whole: typing into a minified page stays quick.
constexpr qsizetype noteSegmentLength = 1024;

// The most that the note box holds. Past them a document would take minutes to show or more
// memory than a desktop can spare; below them it shows at once.
constexpr qsizetype noteCharacterLimit = qsizetype(128) * 1024 * 1024;
constexpr qsizetype noteLineLimit = 2 * 1024 * 1024;

// What the note box's own document carries that a new document must keep.
struct NoteDocumentSettings {
    QFont font;
    QTextOption textOption;
    qreal margin = 0;
    bool designMetrics = false;
    int maximumBlockCount = 0;
};

// Raises a Failure describing the first limit that the text goes past.
void checkNoteLimits(QStringView text);

// A document for the note box holding text (let go once it is in), its line breaks and segments
// recorded in the blocks, and no undo history. Any thread may build it and hand it to the GUI
// thread, which calls finishNoteDocument before the note box takes it. Raises Cancelled soon
// after cancelled is set.
std::unique_ptr<QTextDocument> buildNoteDocument(QString text, const NoteDocumentSettings &settings,
                                                 const std::atomic<bool> &cancelled,
                                                 qsizetype segmentLength = noteSegmentLength);
// Gives a built document its plain-text layout where the building thread could not.
void finishNoteDocument(QTextDocument &document);
