/*
 * Runs a scripted FTP server. The constructor opens a loopback listener and an acceptor thread,
 * which starts one thread per control connection to run serve(). serve() reads CRLF lines, records
 * each under the mutex and answers by verb, opening a passive listener on EPSV and sending the
 * script's document on RETR. Every wait also polls the stop pipe, so the destructor's single write
 * ends all threads before it joins them. Held answers wait on the release pipe.
 */
#include "ftp_fixture.h"

#include "loopback_socket.h"

#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace {

// Closes a socket when it goes.
struct Socket {
    // A value of -1 means no socket, so the destructor closes nothing.
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

FtpFixture::FtpFixture(const FtpScript &script)
    : m_script(script)
{
    // Both pipes exist before any thread starts, because every wait and delay polls them.
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0 || ::pipe2(m_releasePipe, O_CLOEXEC) != 0)
        qFatal("FtpFixture: pipe: %s", std::strerror(errno));
    // listenOnLoopback reports the chosen port through m_port, which url() builds on.
    m_listener = listenOnLoopback(m_port);
    if (m_listener < 0)
        qFatal("FtpFixture: cannot listen on 127.0.0.1: %s", std::strerror(errno));
    m_acceptor = std::thread([this] { acceptConnections(); });
}

FtpFixture::~FtpFixture()
{
    const char stop = 0;
    // One unread byte keeps the stop pipe readable, so every current and later wait on it returns;
    // EINTR retries the write.
    while (::write(m_stopPipe[1], &stop, 1) < 0 && errno == EINTR) {
    }
    // The acceptor is joined first, so m_connections stops growing before it is walked.
    m_acceptor.join();
    for (std::thread &connection : m_connections)
        connection.join();
    for (const int fd :
         {m_listener, m_stopPipe[0], m_stopPipe[1], m_releasePipe[0], m_releasePipe[1]})
        ::close(fd);
}

QString FtpFixture::url(const QByteArray &path) const
{
    return QStringLiteral("ftp://127.0.0.1:%1%2").arg(m_port).arg(QString::fromUtf8(path));
}

QStringList FtpFixture::commands() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

void FtpFixture::release()
{
    const char go = 0;
    while (::write(m_releasePipe[1], &go, 1) < 0 && errno == EINTR) {
    }
}

void FtpFixture::acceptConnections()
{
    while (waitFor(m_listener, POLLIN, -1)) {
        // Control sockets are nonblocking; reads and writes wait through poll together with the
        // stop pipe instead of blocking.
        const int control = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        // A failed accept is skipped and the listener is polled again.
        if (control < 0)
            continue;
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.emplace_back([this, control] {
            serve(control);
            ::close(control);
        });
    }
}

void FtpFixture::serve(int control)
{
    Socket passive;
    QByteArray pending;
    QByteArray line;
    // The greeting can be delayed under "220" and carries the script's extra lines when there are
    // any.
    if (!delay("220") || !replyWithScriptedLines(control, "220", "Fixture ready"))
        return;
    while (readLine(control, pending, line)) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_commands.append(QString::fromLatin1(line));
        }
        // The verb is the text up to the first space, upper-cased, so "retr file" matches RETR; a
        // line without a space is all verb.
        const qsizetype space = line.indexOf(' ');
        const QByteArray verb = (space < 0 ? line : line.left(space)).toUpper();
        // The delay under the verb comes before any answer, so a held "PASS" keeps the client
        // waiting at login.
        if (!delay(verb))
            return;
        bool answered = true;
        if (verb == "USER") {
            answered = reply(control, "331 Any password");
        } else if (verb == "PASS") {
            answered = reply(control, "230 Logged in");
        } else if (verb == "PWD") {
            answered = reply(control, "257 \"/\"");
        } else if (verb == "CWD" || verb == "TYPE") {
            answered = reply(control, "200 OK");
        } else if (verb == "EPSV") {
            quint16 port = 0;
            // The client connects to the port given in the 229 reply, for example "(|||40123|)".
            passive.fd = listenOnLoopback(port);
            answered = reply(control, "229 Entering Extended Passive Mode (|||" +
                                          QByteArray::number(port) + "|)");
        } else if (verb == "SIZE") {
            answered = m_script.announceSize
                           ? reply(control, "213 " + QByteArray::number(m_script.document.size()))
                           : reply(control, "502 Not implemented");
        } else if (verb == "RETR") {
            // Waits until the client sends anything, closes, or the fixture stops, and never
            // answers.
            if (m_script.silentAfterRetr) {
                waitFor(control, POLLIN, -1);
                return;
            }
            // A RETR before any EPSV ends the connection.
            if (passive.fd < 0 || !waitFor(passive.fd, POLLIN, -1))
                return;
            // The data connection is accepted before the 150 goes out.
            Socket data{::accept4(passive.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)};
            if (data.fd < 0 || !replyWithScriptedLines(control, "150", "Sending"))
                return;
            // For example, a bytesSent of 10 sends the first 10 bytes of a 100-byte document and
            // then closes the data connection.
            const qsizetype size =
                m_script.bytesSent < 0 ? m_script.document.size() : m_script.bytesSent;
            if (!sendAll(data.fd, m_script.document.constData(), size))
                return;
            ::close(std::exchange(data.fd, -1));
            // Closing the data socket marks the end of the data; with confirmEnd false no 226
            // follows, and the loop waits for the next command.
            if (m_script.confirmEnd)
                answered = delay("226") && reply(control, "226 Done");
        } else if (verb == "QUIT") {
            // With answerQuit false the 221 waits for release(); a stop instead ends the
            // connection unanswered.
            if (!m_script.answerQuit && !held())
                return;
            // Its result does not matter, because the connection ends either way.
            reply(control, "221 Bye");
            return;
        } else {
            answered = reply(control, "502 Not implemented");
        }
        if (!answered)
            return;
    }
}

// Waits until release() or the fixture stops; true for a release.
bool FtpFixture::held() const
{
    return waitForSocket(m_releasePipe[0], POLLIN, -1, m_stopPipe[0]);
}

// Waits as long as the script asks before an answer; false when the fixture is stopping.
bool FtpFixture::delay(const QByteArray &answer) const
{
    const auto wait = m_script.replyDelays.constFind(answer);
    if (wait == m_script.replyDelays.cend())
        return true;
    // untilReleased (-1 ms) is checked before the poll, where a negative timeout would wait
    // forever.
    if (*wait == untilReleased)
        return held();
    pollfd stop{m_stopPipe[0], POLLIN, 0};
    int ready = 0;
    do
        ready = ::poll(&stop, 1, int(wait->count()));
    while (ready < 0 && errno == EINTR);
    // Zero ready means the time passed with no stop byte; for example, a 200 ms delay returns true
    // after 200 ms, or false at once if the fixture stops.
    return ready == 0;
}

bool FtpFixture::reply(int socket, const QByteArray &line) const
{
    const QByteArray wire = line + "\r\n";
    return sendAll(socket, wire.constData(), wire.size());
}

bool FtpFixture::replyWithScriptedLines(int socket, const QByteArray &code,
                                        const QByteArray &text) const
{
    // Without scripted lines the reply is one line, for example "220 Fixture ready".
    if (m_script.replyLines.isEmpty())
        return reply(socket, code + ' ' + text);
    // Otherwise "220-Fixture ready", the scripted lines and a closing "220 Fixture ready" form an
    // FTP multi-line reply, so replyLines must end in CR LF.
    return reply(socket, code + '-' + text + "\r\n" + m_script.replyLines + code + ' ' + text);
}

bool FtpFixture::readLine(int socket, QByteArray &pending, QByteArray &line) const
{
    char buffer[1024];
    // Bytes left from an earlier read can already hold the next line, so pending is checked before
    // any read.
    while (!pending.contains("\r\n")) {
        // More than 64 KiB without a line end ends the connection.
        if (pending.size() > 64 * 1024 || !waitFor(socket, POLLIN, -1))
            return false;
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        // Zero means the client closed; EAGAIN and EINTR just loop back to poll.
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return false;
        if (got > 0)
            pending.append(buffer, got);
    }
    const qsizetype end = pending.indexOf("\r\n");
    line = pending.left(end);
    // The CR LF is dropped and the rest is kept for the next call.
    pending.remove(0, end + 2);
    return true;
}

bool FtpFixture::sendAll(int socket, const char *data, qsizetype size) const
{
    return sendAllOrStop(socket, data, size, m_stopPipe[0]);
}

// False when the fixture is stopping.
bool FtpFixture::waitFor(int socket, short events, int timeoutMs) const
{
    return waitForSocket(socket, events, timeoutMs, m_stopPipe[0]);
}
