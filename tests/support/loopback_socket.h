#pragma once

#include <QtGlobal>

#include <poll.h>

// Socket steps shared by the loopback servers. Every wait also watches a stop descriptor, so
// that a server's threads end promptly when it goes.

// A listening socket on 127.0.0.1 with an ephemeral port, or -1.
int listenOnLoopback(quint16 &port);
// False when stop becomes readable first, or on a timeout.
bool waitForSocket(int socket, short events, int timeoutMs, int stop);
bool sendAllOrStop(int socket, const char *data, qsizetype size, int stop);
