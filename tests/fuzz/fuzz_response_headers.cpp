#include "platform/transfer/response_headers.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

// The input is a response's header block; each line goes in as libcurl hands it over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView block(reinterpret_cast<const char *>(data), qsizetype(size));
    ResponseHead head;
    qsizetype start = 0;
    while (start < block.size()) {
        qsizetype end = block.indexOf('\n', start);
        end = end < 0 ? block.size() : end + 1;
        readHeaderLine(head, block.sliced(start, end - start));
        start = end;
    }
    return 0;
}
