#pragma once

#include <QString>

class Inet;
class MessageBox;
class NoteBox;
class QLineEdit;

// What the Retrieve command works on: the window's parts and its remembered URL.
struct RetrieveParts {
    QLineEdit &txtURLbox;
    NoteBox &txtNote;
    QString &strURL;
    Inet &Inet1;
    MessageBox &messages;
};

// Fetches the document named in the URL box into the note box; every failure ends in one
// message box and leaves the note box as it was.
void retrieveDocument(const RetrieveParts &form);
