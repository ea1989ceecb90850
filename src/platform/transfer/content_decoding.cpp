/*
 * Undoes a response's Content-Encoding through a chain of stages, one for each listed coding,
 * built from the last one listed to the first. A chunk given to feed goes into stage 0. Whatever a
 * stage decodes goes through a callback to the next stage, and the last stage's output goes to the
 * sink, so one feed call carries data through the whole chain. Each stage decodes into its own 64
 * KiB buffer and records whether its stream reached its end, and complete() asks this of every
 * stage.
 */
#include "platform/transfer/content_decoding.h"

#include "platform/base/failure.h"

#include <QList>
#include <QString>

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <new>

namespace {
// Each stage's output buffer. A stage keeps emptying it into the next stage until its input is
// used up, so a chunk of any size fits.
constexpr size_t outputBytes = 64 * 1024;
} // namespace

// One coding: takes its compressed bytes and hands what it decodes to `out`.
class ContentDecoding::Stage {
public:
    virtual ~Stage() = default;
    // Must pass on everything it can decode from data before it returns, since the caller does not
    // keep data; returns false for damaged data or when out refuses.
    virtual bool decode(const char *data, size_t size, const Sink &out) = 0;
    virtual bool ended() const = 0;

protected:
    std::array<char, outputBytes> m_output;
};

namespace {

// gzip, and "deflate", which servers send zlib-wrapped or, against the standard, raw.
class ZlibStage : public ContentDecoding::Stage {
public:
    enum class Coding { Gzip, Deflate };

    // gzip starts at once: windowBits 15 + 16 makes zlib expect a gzip header. deflate waits for
    // two bytes before it chooses.
    explicit ZlibStage(Coding coding)
        : m_gzip(coding == Coding::Gzip)
    {
        if (m_gzip)
            start(15 + 16);
    }
    ~ZlibStage() override
    {
        if (m_started)
            inflateEnd(&m_stream);
    }

    bool decode(const char *data, size_t size, const ContentDecoding::Sink &out) override
    {
        if (m_started)
            return inflateSome(data, size, out);
        // A zlib stream's first two bytes say so; anything else is raw deflate. They may come
        // in pieces of their own.
        while (size > 0 && m_head.size() < 2) {
            m_head += *data++;
            --size;
        }
        if (m_head.size() < 2)
            return true;
        const auto method = static_cast<uchar>(m_head.at(0));
        const auto flags = static_cast<uchar>(m_head.at(1));
        // A zlib header has method nibble 8 (Z_DEFLATED), and its two bytes read big-endian are a
        // multiple of 31: 0x78 0x9c is 30876 = 31 × 996, so it is zlib. Negative windowBits makes
        // zlib read raw deflate with no header.
        start((method & 0x0f) == Z_DEFLATED && (method * 256 + flags) % 31 == 0 ? 15 : -15);
        // The two held bytes go in first, as they belong to the stream whichever way it was
        // judged.
        return inflateSome(m_head.constData(), 2, out) && inflateSome(data, size, out);
    }

    bool ended() const override { return m_ended; }

private:
    void start(int windowBits)
    {
        if (inflateInit2(&m_stream, windowBits) != Z_OK)
            throw std::bad_alloc();
        m_started = true;
    }

    bool inflateSome(const char *data, size_t size, const ContentDecoding::Sink &out)
    {
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        m_stream.avail_in = static_cast<uInt>(size);
        for (;;) {
            // Bytes after the end of a deflate stream are ignored, as browsers do. gzip is a
            // series of members, each with its own header: whatever follows one must be another,
            // or zero bytes to the end, which gzip itself takes as padding.
            if (m_ended) {
                if (!m_gzip || m_stream.avail_in == 0)
                    return true;
                // Once padding has begun, every byte up to the end must be zero; a nonzero byte
                // after it is damage.
                if (m_padded || *m_stream.next_in == 0) {
                    m_padded = true;
                    return std::all_of(m_stream.next_in, m_stream.next_in + m_stream.avail_in,
                                       [](Bytef byte) { return byte == 0; });
                }
                // A new member: inflateReset keeps gzip mode, so zlib reads the member's own
                // header.
                if (*m_stream.next_in != gzipMagic || inflateReset(&m_stream) != Z_OK)
                    return false;
                m_ended = false;
            }
            m_stream.next_out = reinterpret_cast<Bytef *>(m_output.data());
            m_stream.avail_out = static_cast<uInt>(m_output.size());
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            // Z_BUF_ERROR only means zlib could make no progress with what it has; more input may
            // still come.
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return false;
            const size_t produced = m_output.size() - m_stream.avail_out;
            if (produced > 0 && !out(m_output.data(), produced))
                return false;
            if (result == Z_STREAM_END) {
                // continue returns to the top, which decides what to do with any bytes after the
                // stream's end.
                m_ended = true;
                continue;
            }
            // This chunk is done when zlib left room in the buffer, so it had nothing more to
            // give, and either took all input or could make no progress. A full buffer may mean
            // more output is waiting, so the loop drains it.
            if (m_stream.avail_out != 0 && (m_stream.avail_in == 0 || result == Z_BUF_ERROR))
                return true;
        }
    }

    // The first byte of every gzip member.
    static constexpr uchar gzipMagic = 0x1f;

    const bool m_gzip;
    z_stream m_stream{};
    bool m_started = false;
    QByteArray m_head;
    bool m_ended = false;
    bool m_padded = false; // zero bytes came after the last gzip member
};

class BrotliStage : public ContentDecoding::Stage {
public:
    BrotliStage()
        : m_state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr))
    {
        if (!m_state)
            throw std::bad_alloc();
    }
    ~BrotliStage() override { BrotliDecoderDestroyInstance(m_state); }

    bool decode(const char *data, size_t size, const ContentDecoding::Sink &out) override
    {
        // Bytes after a brotli stream's end are ignored, as deflate's are.
        if (m_ended)
            return true;
        auto next = reinterpret_cast<const uint8_t *>(data);
        size_t available = size;
        for (;;) {
            auto output = reinterpret_cast<uint8_t *>(m_output.data());
            size_t room = m_output.size();
            const BrotliDecoderResult result =
                BrotliDecoderDecompressStream(m_state, &available, &next, &room, &output, nullptr);
            if (result == BROTLI_DECODER_RESULT_ERROR)
                return false;
            const size_t produced = m_output.size() - room;
            if (produced > 0 && !out(m_output.data(), produced))
                return false;
            if (result == BROTLI_DECODER_RESULT_SUCCESS) {
                m_ended = true;
                return true;
            }
            // The remaining result, NEEDS_MORE_OUTPUT, means the buffer filled; the loop runs
            // again to drain it.
            if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT)
                return true;
        }
    }

    bool ended() const override { return m_ended; }

private:
    BrotliDecoderState *m_state;
    bool m_ended = false;
};

class ZstdStage : public ContentDecoding::Stage {
public:
    ZstdStage()
        : m_stream(ZSTD_createDStream())
    {
        if (!m_stream)
            throw std::bad_alloc();
    }
    ~ZstdStage() override { ZSTD_freeDStream(m_stream); }

    bool decode(const char *data, size_t size, const ContentDecoding::Sink &out) override
    {
        ZSTD_inBuffer input{data, size, 0};
        for (;;) {
            ZSTD_outBuffer output{m_output.data(), m_output.size(), 0};
            const size_t result = ZSTD_decompressStream(m_stream, &output, &input);
            if (ZSTD_isError(result))
                return false;
            // Zero means a frame has just ended; another may follow.
            m_frameEnded = result == 0;
            if (output.pos > 0 && !out(m_output.data(), output.pos))
                return false;
            // Input all taken and room left in the buffer: zstd has nothing more to flush for now.
            if (input.pos == input.size && output.pos < output.size)
                return true;
        }
    }

    // True only when the last call stopped exactly at a frame's end; a stream cut off inside a
    // frame leaves it false.
    bool ended() const override { return m_frameEnded; }

private:
    ZSTD_DStream *m_stream;
    bool m_frameEnded = false;
};

// Names arrive trimmed and lowercased from the constructor. An unknown one raises Failure and
// quotes at most 40 characters of it.
std::unique_ptr<ContentDecoding::Stage> stageFor(const QByteArray &coding)
{
    if (coding == "gzip" || coding == "x-gzip")
        return std::make_unique<ZlibStage>(ZlibStage::Coding::Gzip);
    if (coding == "deflate")
        return std::make_unique<ZlibStage>(ZlibStage::Coding::Deflate);
    if (coding == "br")
        return std::make_unique<BrotliStage>();
    if (coding == "zstd")
        return std::make_unique<ZstdStage>();
    throw Failure(QStringLiteral("The server sent the document in an unknown encoding \"%1\"")
                      .arg(QString::fromLatin1(coding.left(40))));
}

} // namespace

ContentDecoding::ContentDecoding(const QByteArray &codings, Sink sink)
    : m_sink(std::move(sink))
{
    // Codings are listed in the order they were applied, so they are undone from the last.
    const QList<QByteArray> listed = codings.split(',');
    // For "gzip, br" the stages become [br, gzip]: brotli is undone first.
    for (auto coding = listed.crbegin(); coding != listed.crend(); ++coding) {
        const QByteArray name = coding->trimmed().toLower();
        // Empty and identity entries add no stage. If every entry is one of these, feed hands
        // bytes straight to the sink.
        if (!name.isEmpty() && name != "identity")
            m_stages.push_back(stageFor(name));
    }
}

ContentDecoding::~ContentDecoding() = default;

bool ContentDecoding::feed(const char *data, size_t size)
{
    return feedStage(0, data, size);
}

bool ContentDecoding::feedStage(size_t stage, const char *data, size_t size)
{
    // Past the last stage the bytes are fully decoded. The recursion ends here, and the sink's
    // answer travels back through every stage.
    if (stage == m_stages.size())
        return m_sink(data, size);
    return m_stages[stage]->decode(data, size, [this, stage](const char *out, size_t bytes) {
        return feedStage(stage + 1, out, bytes);
    });
}

bool ContentDecoding::complete() const
{
    // With no stages there is nothing to wait for, so the chain counts as complete.
    for (const auto &stage : m_stages)
        if (!stage->ended())
            return false;
    return true;
}
