#include "platform/qt/save_file_writer.h"

#include "platform/base/failure.h"
#include "platform/base/lone_surrogates.h"
#include "platform/wait/background_wait.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QStringEncoder>

#include <algorithm>
#include <atomic>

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

// The length of the piece at from: savePieceLength units, one less rather than part of a
// surrogate pair, so that each piece tells a lone surrogate from a pair on its own.
qsizetype pieceAt(QStringView text, qsizetype from)
{
    const qsizetype end = std::min(from + savePieceLength, text.size());
    const bool splitsPair =
        end < text.size() && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate();
    return end - from - (splitsPair ? 1 : 0);
}

// Encodes and writes the text, then CR LF, and commits, on a thread of its own. Cancel stops it
// at the next piece; once cancel() has returned, it never commits.
class SaveJob {
public:
    SaveJob(QString fileName, QString text, SaveFileMaker makeFile)
        : m_fileName(std::move(fileName))
        , m_text(std::move(text))
        , m_length(m_text.size())
        , m_makeFile(std::move(makeFile))
    {
    }

    qsizetype run()
    {
        const std::unique_ptr<QSaveFile> file = m_makeFile(m_fileName);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            failSaving(m_fileName, file->errorString());
        // Stateless: no piece ends in a high surrogate that waits in the encoder for a partner.
        QStringEncoder toSystem(QStringEncoder::System, QStringConverter::Flag::Stateless);
        QString piece;
        QByteArray bytes;
        for (qsizetype from = 0; from < m_length;) {
            stopIfCancelled(*file);
            const qsizetype length = pieceAt(m_text, from);
            // A surrogate without its partner is no character at all; like a fetched
            // document's undecodable bytes it is written as U+FFFD rather than dropped.
            piece.resize(length);
            std::copy_n(m_text.constData() + from, length, piece.data());
            replaceLoneSurrogates(piece);
            bytes.resize(toSystem.requiredSpace(length));
            const qsizetype size = toSystem.appendToBuffer(bytes.data(), piece) - bytes.data();
            if (toSystem.hasError()) {
                file->cancelWriting();
                failSaving(m_fileName, QStringLiteral("the text holds characters that the "
                                                      "system's encoding cannot write"));
            }
            write(*file, bytes.constData(), size);
            from += length;
            m_written = from;
        }
        // The note's text is shared, not copied: it goes before the commit, which may take long.
        m_text = QString();
        write(*file, "\r\n", 2);

        // A cancel and the commit exclude each other: a cancel that comes first stops the save,
        // and one that comes after it is too late.
        State writing = State::Writing;
        if (!m_state.compare_exchange_strong(writing, State::Committing))
            stopIfCancelled(*file);
        if (!file->commit())
            failSaving(m_fileName, file->errorString());
        return m_length;
    }

    void cancel()
    {
        State writing = State::Writing;
        m_state.compare_exchange_strong(writing, State::Cancelled);
    }

    // The share of the text written so far, in percent.
    int percentWritten() const { return m_length > 0 ? int(m_written * 100 / m_length) : 0; }

private:
    enum class State { Writing, Cancelled, Committing };

    void stopIfCancelled(QSaveFile &file)
    {
        if (m_state == State::Cancelled) {
            file.cancelWriting();
            throw Cancelled();
        }
    }

    void write(QSaveFile &file, const char *data, qint64 size)
    {
        if (!writeAll(file, data, size)) {
            const QString reason = file.errorString();
            file.cancelWriting();
            failSaving(m_fileName, reason);
        }
    }

    const QString m_fileName;
    QString m_text;
    const qsizetype m_length;
    const SaveFileMaker m_makeFile;
    std::atomic<State> m_state{State::Writing};
    std::atomic<qsizetype> m_written{0};
};

} // namespace

SaveFileWriter::SaveFileWriter(std::shared_ptr<BackgroundWait> wait, SaveFileMaker makeFile)
    : m_wait(wait ? std::move(wait) : std::make_shared<BackgroundWait>())
    , m_makeFile(makeFile ? std::move(makeFile) : [](const QString &fileName) {
        return std::make_unique<QSaveFile>(fileName);
    })
{
}

void SaveFileWriter::writeLine(const QString &fileName, const QString &text)
{
    // A name that the file system cannot spell would silently save under another name.
    if (QFile::decodeName(QFile::encodeName(fileName)) != fileName)
        failSaving(fileName, QStringLiteral("the name cannot be written on this system"));

    DetachedTask<SaveJob> task(std::make_unique<SaveJob>(fileName, text, m_makeFile));
    m_wait->waitFor(task, [&task](QProgressDialog &dialog) {
        dialog.setLabelText(QStringLiteral("Saving the document..."));
        dialog.setRange(0, 100);
        dialog.setValue(task.readJob([](const SaveJob &job) { return job.percentWritten(); }, 100));
    });
}
