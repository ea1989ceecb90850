#include "platform/curl_inet.h"

#include "platform/base/application.h"
#include "platform/base/byte_count.h"
#include "platform/base/failure.h"
#include "platform/text/text_decoding.h"
#include "platform/transfer/curl_transfer.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <exception>
#include <new>
#include <thread>

namespace {

// Fetches and decodes one document on a thread of its own, then quits the waiting loop.
// Whoever holds it waits for the thread before letting go, cancelling the transfer first.
class TransferWorker {
public:
    TransferWorker(CurlTransfer &transfer, QEventLoop &loop)
        : m_transfer(transfer)
        , m_thread([this, &loop] { work(loop); })
    {
    }
    ~TransferWorker()
    {
        if (m_thread.joinable()) {
            m_transfer.cancel();
            m_thread.join();
        }
    }
    TransferWorker(const TransferWorker &) = delete;
    TransferWorker &operator=(const TransferWorker &) = delete;

    bool finished() const { return m_finished; }
    void join() { m_thread.join(); }

    // After join(): the document's text, or what the transfer raised.
    QString takeResult()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
        return std::move(m_text);
    }

private:
    void work(QEventLoop &loop) noexcept
    {
        // Whatever the transfer raises, running out of memory included, goes to the caller.
        try {
            m_transfer.perform();
            // The bytes go as soon as they are text; a large document is held twice at most.
            m_text = decodeDocument(m_transfer.takeBody(), m_transfer.contentType());
        } catch (...) {
            m_failure = std::current_exception();
        }
        m_finished = true;
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    }

    CurlTransfer &m_transfer;
    QString m_text;
    std::exception_ptr m_failure;
    std::atomic<bool> m_finished{false};
    // Last, so that everything the thread touches exists before it starts.
    std::thread m_thread;
};

void showProgress(QProgressDialog &dialog, const CurlTransfer &transfer)
{
    const qint64 received = transfer.bytesReceived();
    const qint64 expected = transfer.bytesExpected();
    if (expected > 0) {
        dialog.setLabelText(QStringLiteral("Received %1 of %2")
                                .arg(byteCountText(received), byteCountText(expected)));
        dialog.setRange(0, 100);
        dialog.setValue(int(qMin(received, expected) * 100 / expected));
    } else {
        dialog.setLabelText(received > 0
                                ? QStringLiteral("Received %1").arg(byteCountText(received))
                                : QStringLiteral("Waiting for the server..."));
        dialog.setRange(0, 0);
    }
}

// Shows a modal progress dialog until the loop quits: the transfer ended, the user
// cancelled, or the application is quitting.
void waitWithProgress(const CurlTransfer &transfer, QEventLoop &loop)
{
    QProgressDialog dialog(QString(), QStringLiteral("Cancel"), 0, 0, QApplication::activeWindow());
    dialog.setWindowTitle(applicationTitle());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setMinimumDuration(0);
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    QObject::connect(&dialog, &QDialog::rejected, &loop, &QEventLoop::quit);

    // A modest refresh rate: the figures are read from atomics, never pushed per chunk.
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &dialog,
                     [&dialog, &transfer] { showProgress(dialog, transfer); });
    showProgress(dialog, transfer);
    dialog.show();
    refresh.start(150);
    loop.exec();
}

} // namespace

CurlInet::CurlInet(TransferLimits limits)
    : m_limits(limits)
{
}

QString CurlInet::OpenURL(const QString &url)
{
    CurlTransfer transfer(url, m_limits);
    QEventLoop loop;
    TransferWorker worker(transfer, loop);

    // Most transfers end quickly. Until then the window keeps painting but takes no input,
    // so no other command can start; slower ones get a modal progress dialog.
    bool slow = false;
    QTimer::singleShot(qMax(0, m_limits.progressDelayMs), &loop, [&slow, &loop] {
        slow = true;
        loop.quit();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!worker.finished() && slow)
        waitWithProgress(transfer, loop);

    if (!worker.finished()) {
        // The user cancelled or the application is quitting. The worker ends promptly;
        // the window keeps painting meanwhile (a quitting application's loop returns at once).
        transfer.cancel();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        worker.join();
        throw Cancelled();
    }
    worker.join();
    return worker.takeResult();
}
