#pragma once

#include "content_decoding.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <curl/curl.h>

#include <atomic>
#include <memory>

// Figures that bound a transfer; tests shorten them.
struct TransferLimits {
    long connectTimeoutSeconds = 30;
    // A transfer fails when fewer than stallBytesPerSecond arrive on average over stallSeconds.
    long stallSeconds = 30;
    long stallBytesPerSecond = 16;
    long maxRedirects = 10;
    qint64 maxDocumentBytes = qint64(256) << 20;
    // How long a transfer runs before the progress dialog shows.
    int progressDelayMs = 500;
};

// One document fetched with libcurl into memory. perform() runs on one thread; cancel() and
// the progress figures may be read from any other.
class CurlTransfer {
public:
    // Raises Failure for an address that will not be fetched (not a URL, unsupported scheme).
    CurlTransfer(const QString &url, const TransferLimits &limits);
    CurlTransfer(const CurlTransfer &) = delete;
    CurlTransfer &operator=(const CurlTransfer &) = delete;

    // Fetches the whole document; raises Failure, or Cancelled after cancel().
    void perform();
    void cancel();

    // Bytes as they come over the wire (before decompression); expected is 0 when unknown.
    qint64 bytesReceived() const { return m_bytesReceived; }
    qint64 bytesExpected() const { return m_bytesExpected; }

    // After perform(): the document and its Content-Type header (empty when it had none).
    QByteArray takeBody();
    QByteArray contentType() const { return m_contentType; }

private:
    struct EasyCleanup {
        void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
    };
    struct MultiCleanup {
        void operator()(CURLM *handle) const { curl_multi_cleanup(handle); }
    };

    static void checkLocalFile(const QString &path);
    static void checkSetup(CURLcode code);
    CURLcode run();
    QString describeFailure(CURLcode code) const;
    QString describeHttpStatus(long status) const;
    QByteArray effectiveUrl() const;
    bool receive(const char *data, size_t bytes) noexcept;
    bool appendBody(const char *data, size_t bytes) noexcept;
    void readHeaderLine(const QByteArray &line);

    static size_t onBody(char *data, size_t size, size_t count, void *transfer);
    static size_t onHeader(char *data, size_t size, size_t count, void *transfer);
    static int onRequest(void *transfer, char *connectedIp, char *localIp, int connectedPort,
                         int localPort);
    static int onProgress(void *transfer, curl_off_t downloadTotal, curl_off_t downloadNow,
                          curl_off_t uploadTotal, curl_off_t uploadNow);

    TransferLimits m_limits;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    std::unique_ptr<CURL, EasyCleanup> m_easy;
    std::unique_ptr<CURLM, MultiCleanup> m_multi;

    QByteArray m_body;
    QByteArray m_contentType;
    QByteArray m_contentEncoding;
    std::unique_ptr<ContentDecoding> m_decoding;
    QString m_receiveFailure;
    int m_httpStatus = 0;
    QByteArray m_httpReason;
    bool m_tooLarge = false;
    bool m_outOfMemory = false;

    std::atomic<bool> m_cancelled{false};
    std::atomic<qint64> m_bytesReceived{0};
    std::atomic<qint64> m_bytesExpected{0};
};
