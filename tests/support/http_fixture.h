#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// What the server answers on one path.
struct HttpReply {
    // A whole answer; Content-Length and "Connection: close" are added unless set.
    static HttpReply document(const QByteArray &body,
                              const QByteArray &contentType = "text/html; charset=utf-8");
    static HttpReply status(int code, const QByteArray &reason, const QByteArray &body = {});
    static HttpReply redirect(const QByteArray &location, int code = 302);
    // Bytes written exactly as given before the connection closes: broken answers.
    static HttpReply raw(const QByteArray &bytes);
    // Reads the request and never answers.
    static HttpReply silence();

    HttpReply &header(const QByteArray &name, const QByteArray &value);
    // Sends the body (all of a raw reply) in pieces of `bytes`, pausing before each.
    HttpReply &drip(qsizetype bytes, std::chrono::milliseconds pause);

    // The answer as it goes on the wire: the head at once, then the body.
    QByteArray wireHead() const;
    QByteArray wireBody() const { return rawBytes ? *rawBytes : body; }

    int code = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::optional<QByteArray> rawBytes;
    bool silent = false;
    qsizetype pieceBytes = 0;
    std::chrono::milliseconds piecePause{0};
};

// An HTTP server on 127.0.0.1 with an ephemeral port, serving scripted replies from threads of
// its own, so it answers while the test's thread waits in a synchronous call. One connection
// carries one request. Unknown paths get 404.
class HttpFixture {
public:
    HttpFixture();
    ~HttpFixture();
    HttpFixture(const HttpFixture &) = delete;
    HttpFixture &operator=(const HttpFixture &) = delete;

    // The path is matched without its query.
    void route(const QByteArray &path, const HttpReply &reply);
    QString url(const QByteArray &path) const;
    quint16 port() const { return m_port; }
    // Request heads as received, oldest first.
    QList<QByteArray> requests() const;

private:
    void acceptConnections();
    void serve(int socket);
    bool readRequest(int socket, QByteArray &head) const;
    bool sendAll(int socket, const char *data, qsizetype size) const;
    bool waitFor(int socket, short events, int timeoutMs) const;
    bool pause(std::chrono::milliseconds duration) const;
    HttpReply replyFor(const QByteArray &head);

    int m_listener = -1;
    // Written once on destruction; every wait also watches it, so all threads end promptly.
    int m_stopPipe[2] = {-1, -1};
    quint16 m_port = 0;
    mutable std::mutex m_mutex;
    std::map<QByteArray, HttpReply> m_routes;
    QList<QByteArray> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};
