/*
 * Runs each fetch as a DetachedTask on a thread of its own, while the shared BackgroundWait keeps
 * the window waiting until the text arrives or the user cancels. CurlFetchJob does the libcurl
 * transfer and the decoding. At each refresh, describeProgress gets the job's byte figures through
 * the task and turns them into the dialog's label and bar.
 */
#include "platform/curl/curl_inet.h"

#include "platform/base/byte_count.h"
#include "platform/text/text_decoding.h"
#include "platform/transfer/curl_transfer.h"
#include "platform/wait/background_wait.h"

#include <QProgressDialog>

namespace {

// Fetches with libcurl and decodes on the thread, so the window gets the document's text.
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

// With a known size the bar shows a percentage, capped at 100 when more arrives than was
// announced: 512 KiB of 2 MiB gives 524288 * 100 / 2097152 = 25. With no known size, the range 0
// to 0 makes the bar a busy indicator.
void describeProgress(QProgressDialog &dialog, qint64 received, qint64 expected)
{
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

CurlInet::CurlInet(TransferLimits limits, std::shared_ptr<BackgroundWait> wait)
    : CurlInet([limits](const QString &url) { return std::make_unique<CurlFetchJob>(url, limits); },
               std::move(wait))
{
}

// A null wait is replaced by one of its own, so m_wait is never null.
CurlInet::CurlInet(FetchJobFactory makeJob, std::shared_ptr<BackgroundWait> wait)
    : m_wait(wait ? std::move(wait) : std::make_shared<BackgroundWait>())
    , m_makeJob(std::move(makeJob))
{
}

QString CurlInet::OpenURL(const QString &url)
{
    // m_makeJob may raise Failure for an address it refuses, and then no thread is started.
    DetachedTask<FetchJob> task(m_makeJob(url));
    return m_wait->waitFor(task, [&task](QProgressDialog &dialog) {
        const auto figures = task.readJob(
            [](const FetchJob &job) { return std::pair(job.bytesReceived(), job.bytesExpected()); },
            std::pair<qint64, qint64>(0, 0));
        describeProgress(dialog, figures.first, figures.second);
    });
}
