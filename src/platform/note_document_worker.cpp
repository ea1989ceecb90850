#include "platform/note_document_worker.h"

#include "platform/base/failure.h"

#include <QEventLoop>
#include <QTextDocument>
#include <QThread>

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

// What the window and the thread share; whichever lets go last frees it.
struct NoteDocumentWorker::Shared {
    // Read by the thread alone, which lets the text go as soon as it is in the document.
    QString text;
    NoteDocumentSettings settings;
    QThread *owner = nullptr;
    std::atomic<bool> cancelled = false;

    mutable std::mutex mutex;
    // Null once the window stopped waiting.
    QEventLoop *waiting = nullptr;
    bool finished = false;
    std::unique_ptr<QTextDocument> document;
    std::exception_ptr failure;
};

NoteDocumentWorker::NoteDocumentWorker(QString text, const NoteDocumentSettings &settings,
                                       QEventLoop &loop)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->text = std::move(text);
    m_shared->settings = settings;
    m_shared->owner = QThread::currentThread();
    m_shared->waiting = &loop;
    try {
        std::thread(&NoteDocumentWorker::work, m_shared).detach();
    } catch (const std::system_error &) {
        throw Failure(QStringLiteral("Could not start preparing the document"));
    }
}

NoteDocumentWorker::~NoteDocumentWorker()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->waiting = nullptr;
    m_shared->cancelled = true;
}

void NoteDocumentWorker::work(std::shared_ptr<Shared> shared) noexcept
{
    QString text = std::move(shared->text);
    std::unique_ptr<QTextDocument> document;
    std::exception_ptr failure;
    // Whatever the build raises, running out of memory included, goes to the window.
    try {
        checkNoteLimits(text);
        document = buildNoteDocument(std::move(text), shared->settings, shared->cancelled);
    } catch (...) {
        failure = std::current_exception();
    }

    const std::lock_guard lock(shared->mutex);
    if (!shared->waiting)
        return;
    // Only a thread that owns the document may hand it over.
    if (document)
        document->moveToThread(shared->owner);
    shared->document = std::move(document);
    shared->failure = failure;
    shared->finished = true;
    QMetaObject::invokeMethod(shared->waiting, "quit", Qt::QueuedConnection);
}

bool NoteDocumentWorker::finished() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->finished;
}

std::unique_ptr<QTextDocument> NoteDocumentWorker::takeResult()
{
    const std::lock_guard lock(m_shared->mutex);
    if (m_shared->failure)
        std::rethrow_exception(m_shared->failure);
    return std::move(m_shared->document);
}
