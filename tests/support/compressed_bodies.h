#pragma once

#include <QByteArray>

// Response bodies in each content coding, built in the test itself.
QByteArray gzipped(const QByteArray &data);
// A small gzip body that inflates to `mebibytes` MiB of zeros, built without compressing them.
QByteArray gzipBomb(int mebibytes);
// HTTP's "deflate": a zlib stream.
QByteArray deflated(const QByteArray &data);
// Raw deflate, which some servers send as "deflate".
QByteArray rawDeflated(const QByteArray &data);
// Brotli without compression: one stored meta-block (at most 64 KiB) and an empty last one.
QByteArray brotliStored(const QByteArray &data);
// Zstandard without compression: one frame holding one raw block (under 256 bytes).
QByteArray zstdRaw(const QByteArray &data);
