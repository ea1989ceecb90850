#include "platform/note_text.h"

#include "platform/background_wait.h"
#include "platform/line_ends.h"
#include "platform/note_document.h"
#include "platform/note_document_worker.h"

#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QTextDocument>
#include <QThread>

#include <system_error>
#include <thread>

namespace {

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

void setNoteText(QPlainTextEdit &box, QString text, int progressDelayMs)
{
    const QTextDocument &shown = *box.document();
    const NoteDocumentSettings settings{shown.defaultFont(), shown.defaultTextOption(),
                                        shown.documentMargin(), shown.useDesignMetrics(),
                                        shown.maximumBlockCount()};
    std::unique_ptr<QTextDocument> document;
    {
        QEventLoop loop;
        NoteDocumentWorker worker(std::move(text), settings, loop);
        waitForBackground(
            loop, progressDelayMs, [&worker] { return worker.finished(); },
            [](QProgressDialog &dialog) {
                dialog.setLabelText(QStringLiteral("Preparing the document..."));
            });
        document = worker.takeResult();
    }

    // The box deletes its first document itself; the later ones are ours.
    const QPointer<QTextDocument> previous = box.document();
    document->setParent(&box);
    finishNoteDocument(*document);
    box.setDocument(document.release());
    if (previous)
        freeInBackground(previous.data());
}

QString noteText(const QPlainTextEdit &box)
{
    const QTextDocument &document = *box.document();
    return textBetween(document, 0, document.characterCount() - 1);
}
