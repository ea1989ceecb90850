#pragma once

#include "platform/text_file_writer.h"

#include <QSaveFile>

#include <functional>
#include <memory>

class BackgroundWait;

// How many UTF-16 units a save encodes and writes at a time: the encoded text is never held
// whole, and a cancelled save stops at the next piece.
constexpr qsizetype savePieceLength = qsizetype(1) << 20;

// Makes the file that a save writes through, on the save's own thread; tests give one whose
// writes they hold up, as a dead mount would.
using SaveFileMaker = std::function<std::unique_ptr<QSaveFile>(const QString &fileName)>;

// Writes through QSaveFile on a thread of its own while the window waits with its progress and
// Cancel: an existing file is replaced only once the whole text is on disk, and a cancelled save,
// even one stuck in a write that the window lets go, never replaces it.
class SaveFileWriter : public TextFileWriter {
public:
    // Without a wait of the window's, it waits with one of its own.
    explicit SaveFileWriter(std::shared_ptr<BackgroundWait> wait = nullptr,
                            SaveFileMaker makeFile = nullptr);

    void writeLine(const QString &fileName, const QString &text) override;

private:
    std::shared_ptr<BackgroundWait> m_wait;
    SaveFileMaker m_makeFile;
};
