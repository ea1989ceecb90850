#pragma once

#include <QString>

class CommonDialog;
class NoteView;
class TextFileWriter;

// What the Save commands work on.
struct SaveParts {
    NoteView &txtNote;
    CommonDialog &CommonDialog1;
    TextFileWriter &files;
};

// The only difference between saving as HTML and saving as text.
struct SaveSettings {
    QString defaultExt;
    QString filter;
};

SaveSettings htmlSaveSettings();
SaveSettings textSaveSettings();

// Asks for a file name and writes the note text to it followed by CR LF; writes nothing when
// the user cancels the dialog or the writing. Failures are raised to the caller.
void saveNote(const SaveParts &form, const SaveSettings &settings);
