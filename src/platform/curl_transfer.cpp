/*
 * Carries out one libcurl transfer of a document into memory and turns each way it can fail into
 * one plain sentence. The constructor checks the address and sets the options. perform() then
 * drives the easy handle through a multi handle, so that cancel(), called from another thread,
 * wakes it at once. While it runs, onRequest resets each answer's state, onHeader records status
 * and encodings, onBody feeds the body through any decoding under the size limit, and onProgress
 * keeps the figures. Causes noted in callbacks are kept in members, and perform() turns them into
 * a Failure.
 */
#include "curl_transfer.h"

#include "application.h"
#include "byte_count.h"
#include "failure.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <new>
#include <utility>

namespace {

// This list goes to libcurl as its allowed protocols and is also split by isServedScheme, so one
// list decides both what is fetched and what is refused by name.
const char servedSchemes[] = "http,https,ftp,ftps,file";
// A document on the network must never lead us to read a local file.
const char redirectSchemes[] = "http,https,ftp,ftps";

// The match is exact and case-sensitive; parseUrl lower-cases the schemes it gives.
bool isServedScheme(const QString &scheme)
{
    return QString::fromLatin1(servedSchemes).split(u',').contains(scheme);
}

QString tooLargeToHold()
{
    return QStringLiteral("The document is too large to hold in memory");
}

// Shared by a short transfer that libcurl reports and by a compressed stream that the decoder
// finds unfinished.
QString endedEarly()
{
    return QStringLiteral("The transfer ended before the whole document arrived");
}

// Parts of an address, for deciding and describing. The address itself is never echoed:
// it may carry a password.
struct UrlParts {
    // False when libcurl refused the address; then only error is set.
    bool valid = false;
    CURLUcode error = CURLUE_OK;
    QString scheme;
    QString host;
    // When no port is written, the scheme's default goes here, for example 443 for https.
    QString port;
    // URL-decoded, so that a file: path can be looked up on disk.
    QString path;
};

struct UrlCleanup {
    void operator()(CURLU *url) const { curl_url_cleanup(url); }
};

// Returns empty when the part is absent or cannot be read, so a missing host reads as an empty
// string in messages.
QString urlPart(CURLU *url, CURLUPart part, unsigned int flags = 0)
{
    char *text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK)
        return {};
    const QString value = QString::fromUtf8(text);
    // The text belongs to libcurl and is freed with curl_free once it has been copied.
    curl_free(text);
    return value;
}

// Parsed the way libcurl parses CURLOPT_URL, so a scheme-less address is guessed alike.
UrlParts parseUrl(const QByteArray &address)
{
    UrlParts parts;
    const std::unique_ptr<CURLU, UrlCleanup> url(curl_url());
    // A handle that could not be made is reported as running out of memory.
    if (!url)
        throw std::bad_alloc();
    // CURLU_NON_SUPPORT_SCHEME lets an unknown scheme parse, so that the constructor can name it
    // in its refusal instead of calling the address invalid.
    parts.error = curl_url_set(url.get(), CURLUPART_URL, address.constData(),
                               CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME);
    if (parts.error != CURLUE_OK)
        return parts;
    parts.valid = true;
    parts.scheme = urlPart(url.get(), CURLUPART_SCHEME).toLower();
    parts.host = urlPart(url.get(), CURLUPART_HOST);
    parts.port = urlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    parts.path = urlPart(url.get(), CURLUPART_PATH, CURLU_URLDECODE);
    return parts;
}

// People type and paste spaces and non-ASCII letters, which libcurl refuses in a URL. Those
// are percent-encoded after the host (which libcurl turns into its IDN form itself), and
// nothing else is touched: existing escapes and reserved characters go out as typed.
QByteArray wireAddress(const QString &url)
{
    // Example: "example.com/a b" has no "://", so the host part runs from 0 to the '/' at 11; the
    // space then becomes "%20", giving "example.com/a%20b".
    const QByteArray typed = url.trimmed().toUtf8();
    const qsizetype scheme = typed.indexOf("://");
    qsizetype pathStart = scheme < 0 ? 0 : scheme + 3;
    while (pathStart < typed.size() && !QByteArrayView("/?#").contains(typed.at(pathStart)))
        ++pathStart;

    QByteArray wire = typed.left(pathStart);
    for (qsizetype i = pathStart; i < typed.size(); ++i) {
        const auto byte = static_cast<uchar>(typed.at(i));
        // Every byte of a multi-byte UTF-8 letter is escaped: "é" gives "%C3%A9". rightJustified
        // pads a tab to "%09".
        if (byte <= 0x20 || byte >= 0x7f)
            wire += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
        else
            wire += char(byte);
    }
    return wire;
}

// Failure descriptions are shown in a one-line message.
QString oneLine(QString text)
{
    // Line breaks and other control characters become spaces, and simplified() then collapses the
    // runs of spaces and trims the ends.
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return text.simplified();
}

// A fallback for a status line with no reason phrase. A code not listed gives empty, and
// describeHttpStatus then writes only "HTTP n".
QString standardReason(long status)
{
    switch (status) {
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 405:
        return QStringLiteral("Method Not Allowed");
    case 406:
        return QStringLiteral("Not Acceptable");
    case 407:
        return QStringLiteral("Proxy Authentication Required");
    case 408:
        return QStringLiteral("Request Timeout");
    case 410:
        return QStringLiteral("Gone");
    case 429:
        return QStringLiteral("Too Many Requests");
    case 451:
        return QStringLiteral("Unavailable For Legal Reasons");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 501:
        return QStringLiteral("Not Implemented");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    case 504:
        return QStringLiteral("Gateway Timeout");
    default:
        return {};
    }
}

// The OS error seen on connect, as a short cause. Any other value gives empty, and the message
// then names no cause.
QString connectionError(long osError)
{
    switch (osError) {
    case ECONNREFUSED:
        return QStringLiteral("connection refused");
    case ECONNRESET:
        return QStringLiteral("connection reset");
    case ETIMEDOUT:
        return QStringLiteral("no answer");
    case EHOSTUNREACH:
        return QStringLiteral("host unreachable");
    case ENETUNREACH:
        return QStringLiteral("network unreachable");
    default:
        return {};
    }
}

} // namespace

// Each address check raises Failure before any option is set, so a refused address never reaches a
// transfer.
CurlTransfer::CurlTransfer(const QString &url, const TransferLimits &limits)
    : m_limits(limits)
    , m_easy(curl_easy_init())
    , m_multi(curl_multi_init())
{
    if (!m_easy || !m_multi)
        throw Failure(QStringLiteral("Could not start the transfer"));

    // The same wire form is checked here and handed to CURLOPT_URL, so what is checked is what is
    // fetched.
    const QByteArray address = wireAddress(url);
    const UrlParts parts = parseUrl(address);
    if (!parts.valid)
        throw Failure(QStringLiteral("The address is not a valid URL (%1)")
                          .arg(QString::fromUtf8(curl_url_strerror(parts.error))));
    if (!isServedScheme(parts.scheme))
        throw Failure(QStringLiteral("Unsupported URL scheme \"%1\"").arg(parts.scheme));
    if (parts.scheme == QLatin1String("file"))
        checkLocalFile(parts.path);

    CURL *easy = m_easy.get();
    // On failure libcurl writes its detailed message here, and describeFailure prefers it to the
    // code's generic text.
    checkSetup(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorBuffer));
    // Timeouts must not use signals while the transfer runs on a thread other than the main one.
    checkSetup(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    checkSetup(curl_easy_setopt(easy, CURLOPT_URL, address.constData()));
    checkSetup(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, servedSchemes));
    checkSetup(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, redirectSchemes));
    checkSetup(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L));
    checkSetup(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits.maxRedirects));
    // Compressed bodies are undone here, where a stream that stops short is noticed.
    checkSetup(curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ContentDecoding::acceptEncoding()));
    // The encodings are still offered, but the body arrives as sent and receive() decodes it.
    checkSetup(curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L));
    const QByteArray userAgent = (applicationTitle() + u'/' + applicationVersion()).toUtf8();
    checkSetup(curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.constData()));
    checkSetup(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds));
    // With LOW_SPEED_TIME, a transfer slower than stallBytesPerSecond for stallSeconds ends with
    // CURLE_OPERATION_TIMEDOUT.
    checkSetup(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits.stallBytesPerSecond));
    checkSetup(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds));
    // Stops announced sizes up front; the body callback catches the rest.
    checkSetup(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                                static_cast<curl_off_t>(limits.maxDocumentBytes)));
    checkSetup(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody));
    // The callbacks reach this object through the pointer, so it must stay at this address until
    // the transfer ends.
    checkSetup(curl_easy_setopt(easy, CURLOPT_WRITEDATA, this));
    checkSetup(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader));
    checkSetup(curl_easy_setopt(easy, CURLOPT_HEADERDATA, this));
    // Called before every request is sent, including each redirect's.
    checkSetup(curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &CurlTransfer::onRequest));
    checkSetup(curl_easy_setopt(easy, CURLOPT_PREREQDATA, this));
    checkSetup(curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress));
    checkSetup(curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this));
    // Turns onProgress on; it keeps the figures and lets a cancel stop libcurl.
    checkSetup(curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L));
}

// libcurl reads a folder as an empty document and waits forever on a pipe that nobody writes.
void CurlTransfer::checkLocalFile(const QString &path)
{
    // A path that does not exist passes here and is left for libcurl to fail on.
    const QFileInfo file(path);
    if (file.isDir())
        throw Failure(QStringLiteral("%1 is a folder, not a document").arg(path));
    if (file.exists() && !file.isFile())
        throw Failure(QStringLiteral("%1 is not a regular file").arg(path));
}

void CurlTransfer::checkSetup(CURLcode code)
{
    if (code != CURLE_OK)
        throw Failure(QStringLiteral("Could not set up the transfer: %1")
                          .arg(QString::fromUtf8(curl_easy_strerror(code))));
}

// Checks in order: a cancel wins over everything, then an HTTP refusal, then libcurl's code, then
// a compressed stream left unfinished. After the last two the partial body is dropped.
void CurlTransfer::perform()
{
    const CURLcode code = run();
    // A cancel also makes libcurl fail, and that failure is not shown.
    if (m_cancelled)
        throw Cancelled();

    // Set only when the last answer was HTTP's: an FTP server's codes mean something else, while
    // a proxy's answer for an ftp: address is HTTP's.
    if (m_httpStatus >= 400)
        throw Failure(describeHttpStatus(m_httpStatus));
    if (code != CURLE_OK) {
        m_body.clear();
        throw Failure(oneLine(describeFailure(code)));
    }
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
    // Each round lets libcurl do what it can, then waits up to 1000 ms for activity or for the
    // wakeup from cancel().
    while (status == CURLM_OK && running > 0 && !m_cancelled) {
        status = curl_multi_perform(multi, &running);
        if (status == CURLM_OK && running > 0)
            status = curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // A multi handle error leaves CURLE_FAILED_INIT. A DONE message for this handle replaces it
    // with the transfer's own code.
    CURLcode result = status == CURLM_OK ? CURLE_OK : CURLE_FAILED_INIT;
    int queued = 0;
    while (CURLMsg *message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            result = message->data.result;
    // Removed whatever the outcome, so the easy handle is no longer driven by the multi handle.
    curl_multi_remove_handle(multi, easy);
    // A multi error that follows a cancel is not raised here; perform() raises Cancelled instead.
    if (status != CURLM_OK && !m_cancelled)
        throw Failure(QStringLiteral("The transfer failed: %1")
                          .arg(QString::fromUtf8(curl_multi_strerror(status))));
    return result;
}

// Called from the window's thread. run()'s loop and onProgress read the flag, and the wakeup ends
// curl_multi_poll's wait early.
void CurlTransfer::cancel()
{
    m_cancelled = true;
    curl_multi_wakeup(m_multi.get());
}

// Leaves m_body empty, so the caller's copy is the only one held.
QByteArray CurlTransfer::takeBody()
{
    return std::exchange(m_body, QByteArray());
}

QByteArray CurlTransfer::effectiveUrl() const
{
    char *url = nullptr;
    curl_easy_getinfo(m_easy.get(), CURLINFO_EFFECTIVE_URL, &url);
    // When libcurl gives no address, the null pointer yields an empty array.
    return QByteArray(url);
}

// The server's reason is used only for the status it came with. 404 with "Nope" gives "HTTP 404
// Nope"; 404 with no reason gives "HTTP 404 Not Found". Any reason is cut to 100 characters.
QString CurlTransfer::describeHttpStatus(long status) const
{
    QString reason =
        status == m_httpStatus ? oneLine(QString::fromLatin1(m_httpReason)) : QString();
    if (reason.isEmpty())
        reason = standardReason(status);
    reason.truncate(100);
    if (reason.isEmpty())
        return QStringLiteral("HTTP %1").arg(status);
    return QStringLiteral("HTTP %1 %2").arg(status).arg(reason);
}

// Picks one sentence for each libcurl code, adding libcurl's detail where it helps. Codes not
// listed fall back to that detail.
QString CurlTransfer::describeFailure(CURLcode code) const
{
    CURL *easy = m_easy.get();
    QString detail = oneLine(QString::fromUtf8(m_errorBuffer));
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(code));
    // After redirects this is where the transfer ended up.
    const UrlParts where = parseUrl(effectiveUrl());

    switch (code) {
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        // Both codes come from a refused body or an announced size over the limit. The most
        // specific cause the callbacks noted wins, in this order.
        if (!m_receiveFailure.isEmpty())
            return m_receiveFailure;
        if (m_outOfMemory)
            return tooLargeToHold();
        if (m_tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            return QStringLiteral("The document is larger than %1")
                .arg(byteCountText(m_limits.maxDocumentBytes));
        break;
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("The server's reply is too large to hold in memory");
    case CURLE_UNSUPPORTED_PROTOCOL:
        if (where.scheme == QLatin1String("file"))
            return QStringLiteral("The server redirected to a local file, which is not allowed");
        if (!isServedScheme(where.scheme))
            return QStringLiteral("The server redirected to an unsupported URL scheme \"%1\"")
                .arg(where.scheme);
        // libcurl also reports a reply that is not HTTP at all this way.
        return QStringLiteral("The server's reply was not understood (%1)").arg(detail);
    case CURLE_URL_MALFORMAT: {
        long redirects = 0;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
        // A count of redirects tells a bad redirect target apart from a bad typed address.
        if (redirects > 0)
            return QStringLiteral("The server redirected to an address that is not a valid URL");
        return QStringLiteral("The address is not a valid URL");
    }
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Could not resolve host %1").arg(where.host);
    case CURLE_COULDNT_CONNECT: {
        // libcurl names the address it tried, which is the proxy's when one is in use.
        const QRegularExpression tried(QStringLiteral("^Failed to connect to (\\S+) port (\\d+)"));
        const QRegularExpressionMatch match = tried.match(detail);
        // Example: "Failed to connect to proxy.local port 3128 after 5 ms" gives proxy.local and
        // 3128, the proxy's address rather than the document's host.
        const QString host = match.hasMatch() ? match.captured(1) : where.host;
        const QString port = match.hasMatch() ? match.captured(2) : where.port;
        long osError = 0;
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osError);
        const QString cause = connectionError(osError);
        const QString failed = QStringLiteral("Could not connect to %1 port %2").arg(host, port);
        return cause.isEmpty() ? failed : failed + QStringLiteral(": ") + cause;
    }
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connected = 0;
        curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
        // A connect time of zero means no connection was made, so the connect timeout ended it.
        // Otherwise it was the stall limit: 1024 bytes and 30 seconds read "less than 1 KiB a
        // second for 30 seconds".
        if (connected == 0)
            return QStringLiteral("Could not connect to %1 port %2: no answer within %3 seconds")
                .arg(where.host, where.port)
                .arg(m_limits.connectTimeoutSeconds);
        return QStringLiteral("The server stopped sending data (less than %1 a second for %2 "
                              "seconds)")
            .arg(byteCountText(m_limits.stallBytesPerSecond))
            .arg(m_limits.stallSeconds);
    }
    case CURLE_PARTIAL_FILE:
        return endedEarly();
    case CURLE_RECV_ERROR:
        return QStringLiteral("%1 (%2)").arg(endedEarly(), detail);
    case CURLE_GOT_NOTHING:
        return QStringLiteral("The server closed the connection without answering");
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral("The server's reply was not understood (%1)").arg(detail);
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("Too many redirects (more than %1)").arg(m_limits.maxRedirects);
    case CURLE_PEER_FAILED_VERIFICATION:
        // "SSL certificate problem: unable to get local issuer certificate" becomes "unable to get
        // local issuer certificate".
        if (detail.startsWith(QLatin1String("SSL certificate problem: ")))
            detail.remove(0, detail.indexOf(u':') + 2);
        return QStringLiteral("The server's certificate could not be verified: %1").arg(detail);
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("Could not set up a secure connection to %1: %2")
            .arg(where.host, detail);
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("The system's trusted certificates could not be loaded");
    case CURLE_FILE_COULDNT_READ_FILE:
        return QStringLiteral("Could not read the file %1").arg(where.path);
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return QStringLiteral("The document was not found on the server");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("The server denied access to the document");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("The server refused the login");
    default:
        break;
    }
    return detail;
}

// onBody calls this with each raw chunk. Returning false makes libcurl stop with a write error,
// and the cause stays in m_receiveFailure, m_outOfMemory or m_tooLarge for describeFailure.
bool CurlTransfer::receive(const char *data, size_t bytes) noexcept
{
    // A refused request's own page is not wanted; stop reading it.
    if (m_httpStatus >= 400)
        return false;
    try {
        // The decoder is made on the first chunk, after the answer's headers are read. What it
        // decodes goes through appendBody and meets the same limit.
        if (!m_decoding && !m_contentEncoding.isEmpty())
            m_decoding = std::make_unique<ContentDecoding>(
                m_contentEncoding,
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
    // When appendBody refused the data, its flag already explains it. With no flag set, the
    // decoder itself rejected the data.
    if (!m_tooLarge && !m_outOfMemory)
        m_receiveFailure = QStringLiteral("The server sent damaged compressed data");
    return false;
}

bool CurlTransfer::appendBody(const char *data, size_t bytes) noexcept
{
    // The limit minus what is held is compared, where a sum could overflow. With a 10 MiB limit
    // and 9 MiB held, a chunk over 1 MiB is refused.
    if (qint64(bytes) > m_limits.maxDocumentBytes - m_body.size()) {
        m_tooLarge = true;
        return false;
    }
    try {
        // Only for undecoded bodies: a compressed body's announced length is not the size of its
        // text.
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

void CurlTransfer::readHeaderLine(const QByteArray &line)
{
    if (line.startsWith("HTTP/")) {
        // A new response begins: a redirect, an interim 1xx or the final answer.
        const QByteArray statusLine = line.trimmed();
        // "HTTP/1.1 404 Not Found" gives 404 and "Not Found". "HTTP/2 200" has no second space, so
        // the code runs to the end and the reason is empty.
        const qsizetype codeStart = statusLine.indexOf(' ') + 1;
        qsizetype codeEnd = statusLine.indexOf(' ', codeStart);
        if (codeEnd < 0)
            codeEnd = statusLine.size();
        m_httpStatus = statusLine.mid(codeStart, codeEnd - codeStart).toInt();
        m_httpReason = statusLine.mid(codeEnd + 1);
        // A redirect's type and encoding must not carry over to the answer that follows.
        m_contentType.clear();
        m_contentEncoding.clear();
        return;
    }
    const qsizetype colon = line.indexOf(':');
    // Lines with no name, such as the blank line that ends the headers, are skipped.
    if (colon <= 0)
        return;
    const QByteArray name = line.left(colon).trimmed();
    if (name.compare("content-type", Qt::CaseInsensitive) == 0)
        m_contentType = line.mid(colon + 1).trimmed();
    else if (name.compare("content-encoding", Qt::CaseInsensitive) == 0)
        m_contentEncoding +=
            (m_contentEncoding.isEmpty() ? "" : ",") + line.mid(colon + 1).trimmed();
}

size_t CurlTransfer::onBody(char *data, size_t size, size_t count, void *transfer)
{
    const size_t bytes = size * count;
    // Handing back fewer bytes than were given makes libcurl abort; zero does that.
    return static_cast<CurlTransfer *>(transfer)->receive(data, bytes) ? bytes : 0;
}

size_t CurlTransfer::onHeader(char *data, size_t size, size_t count, void *transfer)
{
    auto *self = static_cast<CurlTransfer *>(transfer);
    const size_t bytes = size * count;
    try {
        // No exception may cross into libcurl, so a failed allocation is recorded and the header
        // is refused.
        self->readHeaderLine(QByteArray(data, qsizetype(bytes)));
    } catch (const std::bad_alloc &) {
        self->m_outOfMemory = true;
        return 0;
    }
    return bytes;
}

// Every request, the first and each redirect's, starts with nothing known of its answer.
int CurlTransfer::onRequest(void *transfer, char *, char *, int, int)
{
    auto *self = static_cast<CurlTransfer *>(transfer);
    self->m_httpStatus = 0;
    self->m_httpReason.clear();
    self->m_contentType.clear();
    self->m_contentEncoding.clear();
    return CURL_PREREQFUNC_OK;
}

int CurlTransfer::onProgress(void *transfer, curl_off_t downloadTotal, curl_off_t downloadNow,
                             curl_off_t, curl_off_t)
{
    auto *self = static_cast<CurlTransfer *>(transfer);
    // Runs on the transfer's thread, while the window's thread reads these figures. downloadTotal
    // is 0 while the size is unknown.
    self->m_bytesExpected = downloadTotal;
    self->m_bytesReceived = downloadNow;
    // A non-zero return makes libcurl abort, so a cancel takes effect at the next progress call
    // even without a wakeup.
    return self->m_cancelled ? 1 : 0;
}
