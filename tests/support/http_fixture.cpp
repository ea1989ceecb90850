/*
 * Serves scripted HTTP replies on loopback. The constructor starts an acceptor thread, which gives
 * each connection its own thread; that thread reads one request head, looks its path up in the
 * routes under the mutex, and writes the reply's head and body, optionally in timed pieces.
 * HttpReply builders fill a value that wireHead() turns into a status line and headers. A byte on
 * the stop pipe, written by the destructor, ends every wait and pause so the threads can be
 * joined.
 */
#include "http_fixture.h"

#include "loopback_socket.h"

#include <QtGlobal>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

HttpReply HttpReply::document(const QByteArray &body, const QByteArray &contentType)
{
    HttpReply reply;
    reply.body = body;
    // An empty content type leaves the header out, for bodies served without one.
    if (!contentType.isEmpty())
        reply.header("Content-Type", contentType);
    return reply;
}

HttpReply HttpReply::status(int code, const QByteArray &reason, const QByteArray &body)
{
    HttpReply reply;
    reply.code = code;
    reply.reason = reason;
    reply.body = body;
    return reply;
}

HttpReply HttpReply::redirect(const QByteArray &location, int code)
{
    // The reason is "Moved" whatever the code, for example 301 or 307.
    return status(code, "Moved", "This document has moved.").header("Location", location);
}

HttpReply HttpReply::raw(const QByteArray &bytes)
{
    HttpReply reply;
    // Setting rawBytes makes wireHead() empty and wireBody() these bytes, so the code, headers and
    // body are ignored.
    reply.rawBytes = bytes;
    return reply;
}

HttpReply HttpReply::silence()
{
    HttpReply reply;
    reply.silent = true;
    return reply;
}

HttpReply &HttpReply::header(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

HttpReply &HttpReply::drip(qsizetype bytes, std::chrono::milliseconds pause)
{
    pieceBytes = bytes;
    piecePause = pause;
    return *this;
}

QByteArray HttpReply::wireHead() const
{
    if (rawBytes)
        return {};
    // Header names match without regard to case, so a test's "content-length" also stops the added
    // one.
    const auto has = [this](const char *name) {
        for (const auto &[key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QByteArray head = "HTTP/1.1 " + QByteArray::number(code) + ' ' + reason + "\r\n";
    for (const auto &[name, value] : headers)
        head += name + ": " + value + "\r\n";
    // A test that sets Transfer-Encoding gets no Content-Length, for example when it supplies a
    // chunked body itself.
    if (!has("Content-Length") && !has("Transfer-Encoding"))
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // "Connection: close" tells the client that the server closes after this one reply.
    if (!has("Connection"))
        head += "Connection: close\r\n";
    return head + "\r\n";
}

HttpFixture::HttpFixture()
{
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0)
        qFatal("HttpFixture: pipe: %s", std::strerror(errno));
    // listenOnLoopback reports the chosen port through m_port, which url() and port() return.
    m_listener = listenOnLoopback(m_port);
    if (m_listener < 0)
        qFatal("HttpFixture: cannot listen on 127.0.0.1: %s", std::strerror(errno));
    m_acceptor = std::thread([this] { acceptConnections(); });
}

HttpFixture::~HttpFixture()
{
    const char stop = 0;
    // One unread byte keeps the stop pipe readable, so every wait returns; EINTR retries the
    // write.
    while (::write(m_stopPipe[1], &stop, 1) < 0 && errno == EINTR) {
    }
    m_acceptor.join();
    // The acceptor has ended, so the list no longer grows.
    for (std::thread &connection : m_connections)
        connection.join();
    ::close(m_listener);
    ::close(m_stopPipe[0]);
    ::close(m_stopPipe[1]);
}

void HttpFixture::route(const QByteArray &path, const HttpReply &reply)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[path] = reply;
}

QString HttpFixture::url(const QByteArray &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QString::fromUtf8(path));
}

QList<QByteArray> HttpFixture::requests() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void HttpFixture::acceptConnections()
{
    while (waitFor(m_listener, POLLIN, -1)) {
        // The socket is nonblocking, so every read and write goes through poll together with the
        // stop pipe.
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0)
            continue;
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.emplace_back([this, socket] {
            serve(socket);
            ::close(socket);
        });
    }
}

void HttpFixture::serve(int socket)
{
    QByteArray request;
    if (!readRequest(socket, request))
        return;
    const HttpReply reply = replyFor(request);
    if (reply.silent) {
        // Until the client gives up or the fixture stops.
        waitFor(socket, POLLIN, -1);
        return;
    }
    const QByteArray head = reply.wireHead();
    if (!sendAll(socket, head.constData(), head.size()))
        return;
    const QByteArray bytes = reply.wireBody();
    // A pieceBytes of 0 sends the body in one piece; for example, drip(4, 50ms) on a 10-byte body
    // sends 4, 4 and then 2 bytes, each after a 50 ms pause.
    const qsizetype piece = reply.pieceBytes > 0 ? reply.pieceBytes : bytes.size();
    // An empty body sends nothing after the head.
    for (qsizetype sent = 0; sent < bytes.size(); sent += piece) {
        // A stop during a pause ends the reply.
        if (reply.piecePause.count() > 0 && !pause(reply.piecePause))
            return;
        if (!sendAll(socket, bytes.constData() + sent, qMin(piece, bytes.size() - sent)))
            return;
    }
    ::shutdown(socket, SHUT_WR);
}

bool HttpFixture::readRequest(int socket, QByteArray &head) const
{
    char buffer[4096];
    // A head over 1 MiB without its blank line, a stop, or a closed connection fails the read; any
    // request body is never read.
    while (!head.contains("\r\n\r\n")) {
        if (head.size() > 1024 * 1024 || !waitFor(socket, POLLIN, -1))
            return false;
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        // Zero means the client closed; EAGAIN and EINTR loop back to poll.
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return false;
        if (got > 0)
            head.append(buffer, got);
    }
    return true;
}

bool HttpFixture::sendAll(int socket, const char *data, qsizetype size) const
{
    return sendAllOrStop(socket, data, size, m_stopPipe[0]);
}

// False when the fixture is stopping (or the wait timed out).
bool HttpFixture::waitFor(int socket, short events, int timeoutMs) const
{
    return waitForSocket(socket, events, timeoutMs, m_stopPipe[0]);
}

bool HttpFixture::pause(std::chrono::milliseconds duration) const
{
    pollfd stop = {m_stopPipe[0], POLLIN, 0};
    // Zero ready means the full pause passed; a stop byte makes it return false at once.
    return ::poll(&stop, 1, int(duration.count())) == 0;
}

HttpReply HttpFixture::replyFor(const QByteArray &head)
{
    // "GET /path?query HTTP/1.1"
    const QByteArray requestLine = head.left(head.indexOf("\r\n"));
    // value(1) gives an empty path for a request line without a space.
    QByteArray path = requestLine.split(' ').value(1);
    // For example, "/page?x=1" becomes "/page".
    path.truncate(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));

    const std::lock_guard<std::mutex> lock(m_mutex);
    // Every request head is recorded before the lookup, whether it is routed or not.
    m_requests.append(head);
    const auto found = m_routes.find(path);
    if (found == m_routes.end())
        return HttpReply::status(404, "Not Found", "No such document.");
    // The reply is returned as a copy, so a later route() does not change a reply already being
    // sent.
    return found->second;
}
