#pragma once

#include <QByteArray>
#include <QString>

#include <thread>

// An FTP server on 127.0.0.1 for one control connection, answering libcurl's commands for a
// passive download of one document. `replyLines` (each ending in CR LF) go inside its greeting
// and its RETR reply as lines of multi-line replies, which libcurl hands to the header callback.
class ScriptedFtpServer {
public:
    ScriptedFtpServer(const QByteArray &document, const QByteArray &replyLines);
    ~ScriptedFtpServer();
    ScriptedFtpServer(const ScriptedFtpServer &) = delete;
    ScriptedFtpServer &operator=(const ScriptedFtpServer &) = delete;

    QString url(const QByteArray &path) const;

private:
    void serve();
    void converse(int control);
    bool readLine(int socket, QByteArray &buffer, QByteArray &line) const;
    bool sendAll(int socket, const QByteArray &bytes) const;
    bool waitFor(int socket, short events) const;
    int accepted(int listener) const;

    QByteArray m_document;
    QByteArray m_replyLines;
    int m_listener = -1;
    // Written once on destruction; every wait also watches it.
    int m_stopPipe[2] = {-1, -1};
    quint16 m_port = 0;
    std::thread m_thread;
};
