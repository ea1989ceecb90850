#include "platform/curl_inet.h"

#include "platform/background_wait.h"
#include "platform/base/byte_count.h"
#include "platform/fetch_worker.h"
#include "platform/text/text_decoding.h"
#include "platform/transfer/curl_transfer.h"

#include <QEventLoop>
#include <QProgressDialog>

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

    // Cancelled, or the application is quitting: the worker is let go with the fetch it owns.
    waitForBackground(
        loop, m_limits.progressDelayMs, [&worker] { return worker.finished(); },
        [&worker](QProgressDialog &dialog) { showProgress(dialog, worker); });
    return worker.takeResult();
}
