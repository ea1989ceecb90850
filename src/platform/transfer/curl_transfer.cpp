#include "platform/transfer/curl_transfer.h"

#include "platform/base/application.h"
#include "platform/base/failure.h"
#include "platform/transfer/address_policy.h"
#include "platform/transfer/failure_description.h"

#include <new>
#include <utility>

CurlTransfer::CurlTransfer(const QString &url, const TransferLimits &limits)
    : m_limits(limits)
    , m_easy(curl_easy_init())
    , m_multi(curl_multi_init())
{
    if (!m_easy || !m_multi)
        throw Failure(QStringLiteral("Could not start the transfer"));

    m_address = checkedAddress(url);

    CURL *easy = m_easy.get();
    checkSetup(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorBuffer));
    checkSetup(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    checkSetup(curl_easy_setopt(easy, CURLOPT_URL, m_address.constData()));
    checkSetup(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, servedSchemes));
    checkSetup(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, redirectSchemes));
    checkSetup(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L));
    checkSetup(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits.maxRedirects));
    // Compressed bodies are undone here, where a stream that stops short is noticed.
    checkSetup(curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ContentDecoding::acceptEncoding()));
    checkSetup(curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L));
    const QByteArray userAgent = (applicationTitle() + u'/' + applicationVersion()).toUtf8();
    checkSetup(curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.constData()));
    m_requestHeaders = curlHeaderList(navigationHeaders(QLocale::system()));
    checkSetup(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_requestHeaders.get()));
    // Cookies set on the way, a redirect's included, go back as a browser sends them. The
    // engine is in memory and this handle's own: they are gone when the Retrieve ends.
    checkSetup(curl_easy_setopt(easy, CURLOPT_COOKIEFILE, ""));
    checkSetup(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds));
    checkSetup(curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, limits.stallSeconds));
    checkSetup(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits.stallBytesPerSecond));
    checkSetup(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds));
    // Stops announced sizes up front; the body callback catches the rest.
    checkSetup(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                                static_cast<curl_off_t>(limits.maxDocumentBytes)));
    checkSetup(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody));
    checkSetup(curl_easy_setopt(easy, CURLOPT_WRITEDATA, this));
    checkSetup(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader));
    checkSetup(curl_easy_setopt(easy, CURLOPT_HEADERDATA, this));
    checkSetup(curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &CurlTransfer::onRequest));
    checkSetup(curl_easy_setopt(easy, CURLOPT_PREREQDATA, this));
    checkSetup(curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress));
    checkSetup(curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this));
    checkSetup(curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L));
}

void CurlTransfer::checkSetup(CURLcode code)
{
    if (code != CURLE_OK)
        throw Failure(QStringLiteral("Could not set up the transfer: %1")
                          .arg(QString::fromUtf8(curl_easy_strerror(code))));
}

void CurlTransfer::perform()
{
    // Asked here, on the worker: an automatic configuration script may take its time to come.
    if (const std::optional<QByteArray> proxy = m_desktopProxy.proxyFor(m_address))
        checkSetup(curl_easy_setopt(m_easy.get(), CURLOPT_PROXY, proxy->constData()));
    CURLcode code = run();
    if (code == CURLE_ABORTED_BY_CALLBACK && !m_cancelled && arrivedWhole())
        code = CURLE_OK;
    if (m_cancelled)
        throw Cancelled();

    // Set only when the last answer was HTTP's: an FTP server's codes mean something else, while
    // a proxy's answer for an ftp: address is HTTP's.
    if (m_head.httpStatus >= 400)
        throw Failure(describeHttpStatus(m_head.httpStatus, m_head.httpReason));
    if (code != CURLE_OK) {
        m_body.clear();
        throw Failure(describeFailure(code));
    }
    if (carriesNoDocument(m_head.httpStatus))
        throw Failure(noDocumentSent(m_head.httpStatus, m_head.httpReason));
    if (m_decoding && !m_decoding->complete()) {
        m_body.clear();
        throw Failure(endedEarly());
    }
}

// The multi interface lets cancel() wake the transfer at once, where curl_easy_perform would
// notice only at its next progress call, up to a second later.
CURLcode CurlTransfer::run()
{
    CURL *easy = m_easy.get();
    CURLM *multi = m_multi.get();
    CURLMcode status = curl_multi_add_handle(multi, easy);
    int running = 1;
    while (status == CURLM_OK && running > 0 && !m_cancelled) {
        status = curl_multi_perform(multi, &running);
        if (status == CURLM_OK && running > 0)
            status = curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    CURLcode result = status == CURLM_OK ? CURLE_OK : CURLE_FAILED_INIT;
    int queued = 0;
    while (CURLMsg *message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            result = message->data.result;
    curl_multi_remove_handle(multi, easy);
    if (status != CURLM_OK && !m_cancelled)
        throw Failure(QStringLiteral("The transfer failed: %1")
                          .arg(QString::fromUtf8(curl_multi_strerror(status))));
    return result;
}

// Once every byte of an FTP document's announced size is in, the transfer stops itself: the
// server's final "226" may be late or never come, and it would be waited for as long as any
// other reply. An empty document proves nothing, as no data may have come at all.
bool CurlTransfer::arrivedWhole() const
{
    CURL *easy = m_easy.get();
    const char *scheme = nullptr;
    curl_off_t announced = -1;
    curl_off_t received = -1;
    curl_easy_getinfo(easy, CURLINFO_SCHEME, &scheme);
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
    return scheme && (qstricmp(scheme, "ftp") == 0 || qstricmp(scheme, "ftps") == 0) &&
           announced > 0 && received == announced && m_body.size() == announced &&
           m_head.httpStatus == 0;
}

void CurlTransfer::cancel()
{
    m_cancelled = true;
    m_desktopProxy.cancel();
    curl_multi_wakeup(m_multi.get());
}

QByteArray CurlTransfer::takeBody()
{
    return std::exchange(m_body, QByteArray());
}

QString CurlTransfer::describeFailure(CURLcode code) const
{
    CURL *easy = m_easy.get();
    TransferObservation seen;
    seen.code = code;
    seen.errorText = QString::fromUtf8(m_errorBuffer);
    char *effectiveUrl = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effectiveUrl);
    seen.where = parseUrl(QByteArray(effectiveUrl));
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &seen.redirects);
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &seen.osError);
    curl_off_t connectTime = 0;
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime);
    seen.connected = connectTime != 0;
    seen.receiveFailure = m_receiveFailure;
    seen.tooLarge = m_tooLarge;
    seen.outOfMemory = m_outOfMemory;
    return ::describeFailure(seen, m_limits);
}

bool CurlTransfer::receive(const char *data, size_t bytes) noexcept
{
    // A refused request's own page is not wanted; stop reading it.
    if (m_head.httpStatus >= 400)
        return false;
    try {
        if (!m_decoding && !m_head.contentEncoding.isEmpty())
            m_decoding = std::make_unique<ContentDecoding>(
                m_head.contentEncoding,
                [this](const char *decoded, size_t size) { return appendBody(decoded, size); });
    } catch (const Failure &failure) {
        m_receiveFailure = failure.description();
        return false;
    } catch (const std::bad_alloc &) {
        m_outOfMemory = true;
        return false;
    }
    if (!m_decoding)
        return appendBody(data, bytes);
    try {
        if (m_decoding->feed(data, bytes))
            return true;
    } catch (const std::bad_alloc &) {
        m_outOfMemory = true;
        return false;
    }
    if (!m_tooLarge && !m_outOfMemory)
        m_receiveFailure = QStringLiteral("The server sent damaged compressed data");
    return false;
}

bool CurlTransfer::appendBody(const char *data, size_t bytes) noexcept
{
    if (qint64(bytes) > m_limits.maxDocumentBytes - m_body.size()) {
        m_tooLarge = true;
        return false;
    }
    try {
        if (m_body.isEmpty() && !m_decoding) {
            // One allocation for an announced size instead of repeated growth.
            curl_off_t announced = -1;
            curl_easy_getinfo(m_easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            if (announced > 0)
                m_body.reserve(qsizetype(qMin<qint64>(announced, m_limits.maxDocumentBytes)));
        }
        m_body.append(data, qsizetype(bytes));
    } catch (const std::bad_alloc &) {
        m_outOfMemory = true;
        return false;
    }
    return true;
}

size_t CurlTransfer::onBody(char *data, size_t size, size_t count, void *transfer)
{
    const size_t bytes = size * count;
    return static_cast<CurlTransfer *>(transfer)->receive(data, bytes) ? bytes : 0;
}

size_t CurlTransfer::onHeader(char *data, size_t size, size_t count, void *transfer)
{
    auto *self = static_cast<CurlTransfer *>(transfer);
    const size_t bytes = size * count;
    // An FTP server's replies come here too, and may hold lines that look like HTTP's. The
    // scheme is that of the protocol spoken: HTTP's for an ftp: address through a proxy.
    char *scheme = nullptr;
    curl_easy_getinfo(self->m_easy.get(), CURLINFO_SCHEME, &scheme);
    if (!scheme || (qstricmp(scheme, "http") != 0 && qstricmp(scheme, "https") != 0))
        return bytes;
    try {
        readHeaderLine(self->m_head, QByteArrayView(data, qsizetype(bytes)));
    } catch (const std::bad_alloc &) {
        self->m_outOfMemory = true;
        return 0;
    }
    return bytes;
}

// Every request, the first and each redirect's, starts with nothing known of its answer. The
// header reader takes nothing after an answer's final block (trailers come there), so this is
// where a redirect's answer begins.
int CurlTransfer::onRequest(void *transfer, char *, char *, int, int)
{
    auto *self = static_cast<CurlTransfer *>(transfer);
    self->m_head = {};
    return CURL_PREREQFUNC_OK;
}

int CurlTransfer::onProgress(void *transfer, curl_off_t downloadTotal, curl_off_t downloadNow,
                             curl_off_t, curl_off_t)
{
    auto *self = static_cast<CurlTransfer *>(transfer);
    self->m_bytesExpected = downloadTotal;
    self->m_bytesReceived = downloadNow;
    return self->m_cancelled || self->arrivedWhole() ? 1 : 0;
}
