/*
 * Opens loopback listeners and moves bytes over sockets in a way that a separate stop descriptor
 * can interrupt. sendAllOrStop builds on waitForSocket, which polls the socket together with the
 * stop descriptor, so a thread blocked waiting to write returns false as soon as stop turns
 * readable.
 */
#include "loopback_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int listenOnLoopback(quint16 &port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Value-initialised, so sin_port stays 0 and bind lets the kernel pick a free port, which
    // getsockname then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(listener, 64) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

bool waitForSocket(int socket, short events, int timeoutMs, int stop)
{
    pollfd watched[2] = {{socket, events, 0}, {stop, POLLIN, 0}};
    int ready = 0;
    do
        ready = ::poll(watched, 2, timeoutMs);
    while (ready < 0 && errno == EINTR);
    // Stop wins even when the socket is ready too; a timeout makes ready 0 and so also gives
    // false.
    return ready > 0 && watched[1].revents == 0;
}

bool sendAllOrStop(int socket, const char *data, qsizetype size, int stop)
{
    while (size > 0) {
        if (!waitForSocket(socket, POLLOUT, -1, stop))
            return false;
        const ssize_t sent = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (sent < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (sent > 0) {
            data += sent;
            size -= sent;
        }
    }
    return true;
}
