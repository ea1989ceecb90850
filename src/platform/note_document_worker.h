#pragma once

#include "platform/note_document.h"

#include <QString>

#include <memory>

class QEventLoop;
class QTextDocument;
class QThread;

// Builds the note box's document on a thread of its own and quits the waiting loop when it
// ends. Letting go of the worker stops the build at its next look at the cancel flag; the
// thread then frees the text and the part-built document there.
class NoteDocumentWorker {
public:
    NoteDocumentWorker(QString text, const NoteDocumentSettings &settings, QEventLoop &loop);
    // Cancels a build that still runs; never blocks.
    ~NoteDocumentWorker();
    NoteDocumentWorker(const NoteDocumentWorker &) = delete;
    NoteDocumentWorker &operator=(const NoteDocumentWorker &) = delete;

    bool finished() const;
    // After finished(): the document, owned by the calling thread, or what the build raised.
    std::unique_ptr<QTextDocument> takeResult();

private:
    struct Shared;
    static void work(std::shared_ptr<Shared> shared) noexcept;

    std::shared_ptr<Shared> m_shared;
};
