#pragma once

#include <QByteArray>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// Undoes a response's Content-Encoding as the body arrives, and tells whether every
// compressed stream came to its end: libcurl's own decoding cannot tell a stream that was cut
// short from a whole one.
class ContentDecoding {
public:
    // Takes decoded bytes; returns false to stop the transfer.
    using Sink = std::function<bool(const char *data, size_t size)>;

    // What the request offers, exactly the codings that this class undoes.
    static const char *acceptEncoding() { return "gzip, deflate, br, zstd"; }

    // codings is the Content-Encoding header. Raises Failure for a coding it cannot undo.
    ContentDecoding(const QByteArray &codings, Sink sink);
    ~ContentDecoding();
    ContentDecoding(const ContentDecoding &) = delete;
    ContentDecoding &operator=(const ContentDecoding &) = delete;

    // Returns false when the data is damaged or the sink stopped.
    bool feed(const char *data, size_t size);
    // True when nothing needed undoing or every stream reached its end.
    bool complete() const;

    class Stage;

private:
    bool feedStage(size_t stage, const char *data, size_t size);

    std::vector<std::unique_ptr<Stage>> m_stages; // in the order they are undone
    Sink m_sink;
};
