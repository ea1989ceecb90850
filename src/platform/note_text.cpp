#include "platform/note_text.h"

#include "platform/line_ends.h"
#include "platform/note_document.h"
#include "platform/off_gui_thread.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QThread>

void setNoteText(QPlainTextEdit &box, QString text)
{
    const QTextDocument &shown = *box.document();
    const NoteDocumentSettings settings{shown.defaultFont(), shown.defaultTextOption(),
                                        shown.documentMargin(), shown.useDesignMetrics(),
                                        shown.maximumBlockCount()};
    QThread *const guiThread = QThread::currentThread();
    std::unique_ptr<QTextDocument> document;
    runOffGuiThread([&] {
        checkNoteLimits(text);
        document = buildNoteDocument(std::move(text), settings, guiThread);
    });

    // The box deletes its first document itself; the later ones are ours.
    const QPointer<QTextDocument> previous = box.document();
    document->setParent(&box);
    finishNoteDocument(*document);
    box.setDocument(document.release());
    if (previous) {
        // Freeing a large document takes a while too.
        QTextDocument *const old = previous.data();
        old->setParent(nullptr);
        runOffGuiThread([old] { delete old; }, old);
    }
}

QString noteText(const QPlainTextEdit &box)
{
    const QTextDocument &document = *box.document();
    return textBetween(document, 0, document.characterCount() - 1);
}
