#pragma once

#include "platform/text_file_writer.h"

// Writes through QSaveFile: an existing file is replaced only once the whole text is on disk.
class SaveFileWriter : public TextFileWriter {
public:
    void writeLine(const QString &fileName, const QString &text) override;
};
