#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// A reply delay that holds the answer until release() or the fixture goes.
inline constexpr std::chrono::milliseconds untilReleased{-1};

// How the FTP server serves its one document, and how it misbehaves.
struct FtpScript {
    QByteArray document;
    // Answers SIZE with the document's size; otherwise SIZE is not implemented.
    bool announceSize = true;
    // Of the document, this many bytes go before the data connection closes; -1 for all.
    qsizetype bytesSent = -1;
    // Sends the final "226" on the control connection after the data.
    bool confirmEnd = true;
    // Sends nothing after RETR: no "150", no data.
    bool silentAfterRetr = false;
    // Answers QUIT; otherwise holds the answer until release() or the fixture goes.
    bool answerQuit = true;
    // Lines (each ending in CR LF) inside the greeting and the RETR reply, which become
    // multi-line replies; libcurl hands every reply line to the header callback.
    QByteArray replyLines;
    // How long answers wait: the greeting's under "220", the end of the data's under "226",
    // any other's under the command it answers ("PASS", "SIZE", "RETR" for its "150").
    QMap<QByteArray, std::chrono::milliseconds> replyDelays;
};

// An FTP server on 127.0.0.1 with an ephemeral port, for anonymous logins and passive
// transfers of one document under any name, serving from threads of its own.
class FtpFixture {
public:
    explicit FtpFixture(const FtpScript &script);
    ~FtpFixture();
    FtpFixture(const FtpFixture &) = delete;
    FtpFixture &operator=(const FtpFixture &) = delete;

    QString url(const QByteArray &path) const;
    // The commands received so far, oldest first, across connections.
    QStringList commands() const;
    // Lets held answers go.
    void release();

private:
    void acceptConnections();
    void serve(int control);
    bool reply(int socket, const QByteArray &line) const;
    bool replyWithScriptedLines(int socket, const QByteArray &code, const QByteArray &text) const;
    bool readLine(int socket, QByteArray &pending, QByteArray &line) const;
    bool sendAll(int socket, const char *data, qsizetype size) const;
    bool waitFor(int socket, short events, int timeoutMs) const;
    bool held() const;
    bool delay(const QByteArray &answer) const;

    FtpScript m_script;
    int m_listener = -1;
    // Written once to stop every thread; the release pipe once to let held answers go.
    int m_stopPipe[2] = {-1, -1};
    int m_releasePipe[2] = {-1, -1};
    quint16 m_port = 0;
    mutable std::mutex m_mutex;
    QStringList m_commands;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};
