/*
 * Builds compressed test bodies. zlib makes the gzip, zlib-wrapped and raw deflate bodies,
 * including a gzip stream that expands to many mebibytes of zeros. The brotli and zstd streams are
 * assembled by hand and store the data uncompressed.
 */
#include "compressed_bodies.h"

#include <QtEndian>

#include <zlib.h>

namespace {

QByteArray zlibCompressed(const QByteArray &data, int windowBits)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus spare room lets the single Z_FINISH call finish the stream, and total_out
    // then gives its length.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// All four bytes are written and only the first, low-order ones are kept. For value 0x100040 and 3
// bytes, the result is 40 00 10.
QByteArray littleEndian(quint32 value, int bytes)
{
    char out[4];
    qToLittleEndian(value, out);
    return QByteArray(out, bytes);
}

} // namespace

QByteArray gzipped(const QByteArray &data)
{
    // Adding 16 to zlib's window bits gives a gzip wrapper.
    return zlibCompressed(data, 15 + 16);
}

QByteArray gzipBomb(int mebibytes)
{
    // After a full flush each block stands alone, so one compressed mebibyte can be repeated.
    const QByteArray zeros(1 << 20, '\0');
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    const auto run = [&](const QByteArray &input, int flush) {
        QByteArray out(64 * 1024, '\0');
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
        stream.avail_in = uInt(input.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, flush);
        out.resize(out.size() - qsizetype(stream.avail_out));
        return out;
    };
    // The first piece also carries the gzip header. Both pieces compress the same zeros from a
    // reset dictionary, so the second is the piece that repeats.
    const QByteArray headAndFirst = run(zeros, Z_FULL_FLUSH);
    const QByteArray block = run(zeros, Z_FULL_FLUSH);
    // Finishing with no input closes the stream. Dropping its 8-byte trailer, the CRC and the
    // length of one mebibyte, lets the trailer for the whole body be appended.
    const QByteArray finish = run(QByteArray(), Z_FINISH).chopped(8);
    deflateEnd(&stream);

    const uLong crcOfOne =
        crc32(0, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(zeros.size()));
    uLong crc = crcOfOne;
    // crc32_combine chains one mebibyte's CRC. For 3 mebibytes it runs twice, matching
    // headAndFirst plus two repeated blocks.
    for (int i = 1; i < mebibytes; ++i)
        crc = crc32_combine(crc, crcOfOne, zeros.size());
    // The length field keeps only the low 32 bits of the size, so 4096 mebibytes store 0.
    return headAndFirst + block.repeated(mebibytes - 1) + finish + littleEndian(quint32(crc), 4) +
           littleEndian(quint32(quint64(mebibytes) << 20), 4);
}

QByteArray deflated(const QByteArray &data)
{
    return zlibCompressed(data, 15);
}

QByteArray rawDeflated(const QByteArray &data)
{
    // Negative window bits make zlib write raw deflate with no wrapper.
    return zlibCompressed(data, -15);
}

QByteArray brotliStored(const QByteArray &data)
{
    // One 0 bit for a 16-bit window, ISLAST 0, four length nibbles, MLEN-1, ISUNCOMPRESSED 1.
    const quint32 head = quint32(data.size() - 1) << 4 | 1u << 20;
    // For 5 bytes of data the head is 4 << 4 | 1 << 20, written as 40 00 10.
    return littleEndian(head, 3) + data + char(0x03);
}

QByteArray zstdRaw(const QByteArray &data)
{
    const QByteArray frameHead("\x28\xb5\x2f\xfd\x20", 5); // magic, single segment, no checksum
    // The block header takes the last-block bit, a raw type of zero and the size shifted left by
    // three.
    const quint32 lastRawBlock = 1u | quint32(data.size()) << 3;
    // The content size goes in a single byte, so this suits bodies of at most 255 bytes.
    return frameHead + char(data.size()) + littleEndian(lastRawBlock, 3) + data;
}
