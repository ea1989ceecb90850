#include "platform/curl_inet.h"

#include "platform/base/application.h"
#include "platform/base/byte_count.h"
#include "platform/base/failure.h"
#include "platform/fetch_worker.h"
#include "platform/input_hold.h"
#include "platform/text/text_decoding.h"
#include "platform/transfer/curl_transfer.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

namespace {

// Fetches with libcurl and decodes on the worker, so the window gets the document's text.
class CurlFetchJob : public FetchJob {
public:
    CurlFetchJob(const QString &url, const TransferLimits &limits)
        : m_transfer(url, limits)
    {
    }
    QString run() override
    {
        m_transfer.perform();
        // The bytes go as soon as they are text; a large document is held twice at most.
        return decodeDocument(m_transfer.takeBody(), m_transfer.contentType());
    }
    void cancel() override { m_transfer.cancel(); }
    qint64 bytesReceived() const override { return m_transfer.bytesReceived(); }
    qint64 bytesExpected() const override { return m_transfer.bytesExpected(); }

private:
    CurlTransfer m_transfer;
};

void showProgress(QProgressDialog &dialog, const FetchWorker &worker)
{
    const qint64 received = worker.bytesReceived();
    const qint64 expected = worker.bytesExpected();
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

// Shows a progress dialog until the loop quits: the fetch ended, the user cancelled, or the
// application is quitting. The dialog is not modal: Qt would drop a close request for the
// window beneath it; the input hold keeps the window's commands from starting instead.
void waitWithProgress(const FetchWorker &worker, QEventLoop &loop)
{
    QProgressDialog dialog(QString(), QStringLiteral("Cancel"), 0, 0, QApplication::activeWindow());
    dialog.setWindowTitle(applicationTitle());
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setMinimumDuration(0);
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    QObject::connect(&dialog, &QDialog::rejected, &loop, &QEventLoop::quit);
    const InputHold hold(dialog);

    // A modest refresh rate: the figures are read when shown, never pushed per chunk.
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &dialog,
                     [&dialog, &worker] { showProgress(dialog, worker); });
    showProgress(dialog, worker);
    dialog.show();
    refresh.start(150);
    loop.exec();
}

} // namespace

CurlInet::CurlInet(TransferLimits limits)
    : CurlInet(limits,
               [limits](const QString &url) { return std::make_unique<CurlFetchJob>(url, limits); })
{
}

CurlInet::CurlInet(TransferLimits limits, FetchJobFactory makeJob)
    : m_limits(limits)
    , m_makeJob(std::move(makeJob))
{
}

QString CurlInet::OpenURL(const QString &url)
{
    QEventLoop loop;
    FetchWorker worker(m_makeJob(url), loop);

    // Most fetches end quickly. Until then the window keeps painting and holds the user's
    // input back for afterwards; slower ones get a progress dialog, which also lets through
    // a close request held back meanwhile.
    bool slow = false;
    QTimer::singleShot(qMax(0, m_limits.progressDelayMs), &loop, [&slow, &loop] {
        slow = true;
        loop.quit();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!worker.finished() && slow)
        waitWithProgress(worker, loop);

    // Cancelled, or the application is quitting: the window does not wait for the worker,
    // which is let go with the fetch it owns.
    if (!worker.finished())
        throw Cancelled();
    return worker.takeResult();
}
