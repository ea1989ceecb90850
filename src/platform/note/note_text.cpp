#include "platform/note/note_text.h"

#include "platform/note/block_breaks.h"
#include "platform/note/note_box.h"
#include "platform/note/note_document.h"
#include "platform/wait/background_wait.h"

#include <QPointer>
#include <QProgressDialog>
#include <QTextDocument>
#include <QThread>

#include <atomic>
#include <system_error>
#include <thread>

namespace {

// Builds the note box's next document on the task's thread. The document leaves it belonging
// to no thread, so that the window's thread may take it.
class NoteDocumentJob {
public:
    NoteDocumentJob(QString text, NoteDocumentSettings settings)
        : m_text(std::move(text))
        , m_settings(std::move(settings))
    {
    }
    std::unique_ptr<QTextDocument> run()
    {
        checkNoteLimits(m_text);
        auto document = buildNoteDocument(std::move(m_text), m_settings, m_cancelled);
        document->moveToThread(nullptr);
        return document;
    }
    void cancel() { m_cancelled = true; }

private:
    QString m_text;
    NoteDocumentSettings m_settings;
    std::atomic<bool> m_cancelled = false;
};

// Freeing a large document takes a while too; nobody waits for it. The document belongs to no
// thread on the way, so that the thread that frees it may take it.
void freeInBackground(QTextDocument *document)
{
    document->setParent(nullptr);
    document->moveToThread(nullptr);
    try {
        std::thread([document] {
            document->moveToThread(QThread::currentThread());
            delete document;
        }).detach();
    } catch (const std::system_error &) {
        delete document;
    }
}

} // namespace

void setNoteText(NoteBox &box, QString text)
{
    const QTextDocument &shown = *box.document();
    NoteDocumentSettings settings{shown.defaultFont(), shown.defaultTextOption(),
                                  shown.documentMargin(), shown.useDesignMetrics(),
                                  shown.maximumBlockCount()};
    DetachedTask<NoteDocumentJob> task(
        std::make_unique<NoteDocumentJob>(std::move(text), std::move(settings)));
    std::unique_ptr<QTextDocument> document =
        box.backgroundWait().waitFor(task, [](QProgressDialog &dialog) {
            dialog.setLabelText(QStringLiteral("Preparing the document..."));
            dialog.setRange(0, 0);
        });
    document->moveToThread(QThread::currentThread());

    // The box deletes its first document itself; the later ones are ours.
    const QPointer<QTextDocument> previous = box.document();
    document->setParent(&box);
    finishNoteDocument(*document);
    box.setDocument(document.release());
    if (previous)
        freeInBackground(previous.data());
}

QString noteText(const NoteBox &box)
{
    const QTextDocument &document = *box.document();
    return textBetween(document, 0, document.characterCount() - 1);
}
