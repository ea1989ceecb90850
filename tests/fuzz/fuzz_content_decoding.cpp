#include "platform/transfer/content_decoding.h"

#include <cstddef>
#include <cstdint>

// The first byte picks the codings, the second how the body is cut into pieces as it would
// arrive from the network.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const char *const codings[] = {"gzip", "deflate", "br", "zstd", "gzip, br", "identity"};
    const char *coding = codings[data[0] % (sizeof codings / sizeof *codings)];
    const size_t piece = 1 + data[1];
    data += 2;
    size -= 2;

    size_t decoded = 0;
    ContentDecoding decoding(coding, [&decoded](const char *, size_t bytes) {
        decoded += bytes;
        return decoded <= (size_t(16) << 20);
    });
    for (size_t at = 0; at < size; at += piece) {
        const size_t bytes = size - at < piece ? size - at : piece;
        if (!decoding.feed(reinterpret_cast<const char *>(data + at), bytes))
            break;
    }
    decoding.complete();
    return 0;
}
