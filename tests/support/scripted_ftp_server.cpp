/*
 * Serves one FTP control connection on a thread that the constructor starts. serve accepts one
 * client, and converse reads CRLF lines through readLine and answers each command with a canned
 * reply. EPSV opens a second loopback listener whose port goes into the 229 reply, and a later
 * RETR accepts one transfer connection on it and sends the whole document. Every blocking step
 * goes through waitFor, which also watches m_stopPipe's read end, so the destructor's single byte
 * makes every wait fail and the thread return before join.
 */
#include "scripted_ftp_server.h"

#include <QList>
#include <QtGlobal>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listening socket on 127.0.0.1 with an ephemeral port.
int listenOnLoopback(quint16 &port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A backlog of one suffices for the single client; any failure ends the test run through
    // qFatal, so callers never get -1.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        qFatal("ScriptedFtpServer: cannot listen on 127.0.0.1: %s", std::strerror(errno));
    port = ntohs(address.sin_port);
    return listener;
}

} // namespace

ScriptedFtpServer::ScriptedFtpServer(const QByteArray &document, const QByteArray &replyLines)
    : m_document(document)
    , m_replyLines(replyLines)
{
    // The pipe must exist before the thread starts, since every wait polls its read end.
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0)
        qFatal("ScriptedFtpServer: pipe: %s", std::strerror(errno));
    m_listener = listenOnLoopback(m_port);
    // Started last, once m_listener and m_port are set, because serve reads the listener at once.
    m_thread = std::thread([this] { serve(); });
}

ScriptedFtpServer::~ScriptedFtpServer()
{
    const char stop = 0;
    // Nothing ever reads the pipe, so one byte keeps its read end readable for every later wait;
    // only EINTR is retried.
    while (::write(m_stopPipe[1], &stop, 1) < 0 && errno == EINTR) {
    }
    // Joined before the descriptors close, since the thread may still be polling them.
    m_thread.join();
    ::close(m_listener);
    ::close(m_stopPipe[0]);
    ::close(m_stopPipe[1]);
}

QString ScriptedFtpServer::url(const QByteArray &path) const
{
    return QStringLiteral("ftp://127.0.0.1:%1%2").arg(m_port).arg(QString::fromUtf8(path));
}

void ScriptedFtpServer::serve()
{
    const int control = accepted(m_listener);
    if (control < 0)
        return;
    converse(control);
    ::close(control);
}

void ScriptedFtpServer::converse(int control)
{
    if (!sendAll(control, "220-Welcome\r\n" + m_replyLines + "220 Ready\r\n"))
        return;
    int data = -1;
    QByteArray buffer;
    QByteArray line;
    while (readLine(control, buffer, line)) {
        // Example: "retr /a.txt\r\n" splits to "retr", which becomes RETR; "QUIT\r\n" trims to
        // QUIT. Arguments are ignored.
        const QByteArray command = line.split(' ').value(0).trimmed().toUpper();
        QByteArray reply = "502 Not implemented\r\n";
        if (command == "USER")
            reply = "331 Password please\r\n";
        else if (command == "PASS")
            reply = "230 Logged in\r\n";
        else if (command == "PWD")
            reply = "257 \"/\"\r\n";
        else if (command == "TYPE" || command == "CWD")
            reply = "200 OK\r\n";
        else if (command == "SIZE")
            reply = "213 " + QByteArray::number(m_document.size()) + "\r\n";
        else if (command == "EPSV" && data < 0) {
            // Only the first EPSV opens a listener; a repeat, like a RETR before any EPSV, falls
            // through to 502.
            quint16 port = 0;
            data = listenOnLoopback(port);
            reply = "229 Entering Extended Passive Mode (|||" + QByteArray::number(port) + "|)\r\n";
        } else if (command == "RETR" && data >= 0) {
            if (!sendAll(control, "150-Opening\r\n" + m_replyLines + "150 Sending\r\n"))
                break;
            // The data listener stays open after the transfer, so a later RETR accepts on it
            // again.
            const int transfer = accepted(data);
            const bool sent = transfer >= 0 && sendAll(transfer, m_document);
            if (transfer >= 0)
                ::close(transfer);
            reply = sent ? "226 Done\r\n" : "426 Aborted\r\n";
        } else if (command == "QUIT") {
            // Breaking here skips the common reply step below.
            sendAll(control, "221 Bye\r\n");
            break;
        }
        if (!sendAll(control, reply))
            break;
    }
    if (data >= 0)
        ::close(data);
}

bool ScriptedFtpServer::readLine(int socket, QByteArray &buffer, QByteArray &line) const
{
    // buffer keeps whatever follows the first newline across calls, so commands that arrive
    // together are not lost.
    while (!buffer.contains('\n')) {
        char bytes[1024];
        if (!waitFor(socket, POLLIN))
            return false;
        const ssize_t got = ::recv(socket, bytes, sizeof bytes, 0);
        // A zero-byte read means the client closed the connection.
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return false;
        if (got > 0)
            buffer.append(bytes, got);
    }
    // The line keeps its CR LF; converse trims it.
    const qsizetype end = buffer.indexOf('\n') + 1;
    line = buffer.left(end);
    buffer.remove(0, end);
    return true;
}

bool ScriptedFtpServer::sendAll(int socket, const QByteArray &bytes) const
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        if (!waitFor(socket, POLLOUT))
            return false;
        const ssize_t now =
            ::send(socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (now < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (now > 0)
            sent += now;
    }
    return true;
}

// False when the server is stopping.
bool ScriptedFtpServer::waitFor(int socket, short events) const
{
    pollfd watched[2] = {{socket, events, 0}, {m_stopPipe[0], POLLIN, 0}};
    int ready = 0;
    do
        ready = ::poll(watched, 2, -1);
    while (ready < 0 && errno == EINTR);
    return ready > 0 && watched[1].revents == 0;
}

int ScriptedFtpServer::accepted(int listener) const
{
    if (!waitFor(listener, POLLIN))
        return -1;
    // Non-blocking, so send and recv give EAGAIN instead of blocking and the loops wait again; -1
    // here is treated like a stop.
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
}
