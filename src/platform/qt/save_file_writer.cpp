#include "platform/qt/save_file_writer.h"

#include "platform/base/failure.h"
#include "platform/base/lone_surrogates.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>

namespace {

[[noreturn]] void failSaving(const QString &fileName, const QString &reason)
{
    throw Failure(
        QStringLiteral("Cannot save %1: %2").arg(QDir::toNativeSeparators(fileName), reason));
}

// Unbuffered writes in a loop: a buffered QSaveFile can report a short write on a full disk
// as success, and the system's reason only comes with the write that fails outright.
bool writeAll(QSaveFile &file, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = file.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

void SaveFileWriter::writeLine(const QString &fileName, const QString &text)
{
    // A name that the file system cannot spell would silently save under another name.
    if (QFile::decodeName(QFile::encodeName(fileName)) != fileName)
        failSaving(fileName, QStringLiteral("the name cannot be written on this system"));

    // Stateless: a high surrogate at the end must not wait in the encoder for a partner.
    QStringEncoder toSystem(QStringEncoder::System, QStringConverter::Flag::Stateless);
    // A surrogate without its partner is no character at all; like a fetched document's
    // undecodable bytes it is written as U+FFFD rather than dropped by the encoder.
    QString written = text;
    replaceLoneSurrogates(written);
    const QByteArray bytes = toSystem.encode(written);
    if (toSystem.hasError())
        failSaving(fileName, QStringLiteral("the text holds characters that the system's encoding "
                                            "cannot write"));

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        failSaving(fileName, file.errorString());
    if (!writeAll(file, bytes.constData(), bytes.size()) || !writeAll(file, "\r\n", 2)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        failSaving(fileName, reason);
    }
    if (!file.commit())
        failSaving(fileName, file.errorString());
}
