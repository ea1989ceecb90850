#pragma once

#include <QString>

class BackgroundWait;
class Inet;
class MessageBox;
class NoteView;
class QLineEdit;

// What the Retrieve command works on: the window's parts and its remembered URL.
struct RetrieveParts {
    QLineEdit &txtURLbox;
    NoteView &txtNote;
    QString &strURL;
    Inet &Inet1;
    MessageBox &messages;
    // How the note waits while a new document is prepared; the window's commands share one.
    BackgroundWait &wait;
};

// Fetches the document named in the URL box into the note box; every failure ends in one
// message box and leaves the note box as it was.
void retrieveDocument(const RetrieveParts &form);
