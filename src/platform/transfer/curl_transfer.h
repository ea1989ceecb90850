#pragma once

#include "platform/transfer/content_decoding.h"
#include "platform/transfer/curl_library.h"
#include "platform/transfer/desktop_proxy.h"
#include "platform/transfer/request_headers.h"
#include "platform/transfer/response_headers.h"
#include "platform/transfer/transfer_limits.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <curl/curl.h>

#include <atomic>
#include <memory>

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
    QByteArray contentType() const { return m_head.contentType; }

private:
    struct EasyCleanup {
        void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
    };
    struct MultiCleanup {
        void operator()(CURLM *handle) const { curl_multi_cleanup(handle); }
    };

    static void checkSetup(CURLcode code);
    CURLcode run();
    bool arrivedWhole() const;
    QString describeFailure(CURLcode code) const;
    bool receive(const char *data, size_t bytes) noexcept;
    bool appendBody(const char *data, size_t bytes) noexcept;

    static size_t onBody(char *data, size_t size, size_t count, void *transfer);
    static size_t onHeader(char *data, size_t size, size_t count, void *transfer);
    static int onRequest(void *transfer, char *connectedIp, char *localIp, int connectedPort,
                         int localPort);
    static int onProgress(void *transfer, curl_off_t downloadTotal, curl_off_t downloadNow,
                          curl_off_t uploadTotal, curl_off_t uploadNow);

    // First and so last to go: a transfer that outlives the program's own hold on libcurl
    // (a worker let go at exit) keeps libcurl set up until its clean-up is done.
    CurlLibrary m_library;
    TransferLimits m_limits;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    // Outlives the handle that points to it.
    CurlHeaderList m_requestHeaders;
    std::unique_ptr<CURL, EasyCleanup> m_easy;
    std::unique_ptr<CURLM, MultiCleanup> m_multi;
    QByteArray m_address;
    DesktopProxy m_desktopProxy;

    QByteArray m_body;
    ResponseHead m_head;
    std::unique_ptr<ContentDecoding> m_decoding;
    QString m_receiveFailure;
    bool m_tooLarge = false;
    bool m_outOfMemory = false;

    std::atomic<bool> m_cancelled{false};
    std::atomic<qint64> m_bytesReceived{0};
    std::atomic<qint64> m_bytesExpected{0};
};
