#pragma once

#include <QString>

// Writes a text file whole or not at all.
class TextFileWriter {
public:
    virtual ~TextFileWriter() = default;

    // Creates or replaces the file with the text in the system's 8-bit encoding followed by
    // CR LF; raises Failure, or Cancelled when the user stops it, leaving any earlier file as it
    // was.
    virtual void writeLine(const QString &fileName, const QString &text) = 0;
};
