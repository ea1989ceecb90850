#pragma once

#include <QString>

class BackgroundWait;
class NoteView;

// Puts a document into the note view without holding the window: its buffer and rows are built
// on a thread of their own while wait shows its progress, and the view takes them in one step.
// Cancelling, or quitting, raises Cancelled; running out of memory raises std::bad_alloc, which
// the commands' failure handling words as every other. Either way the view keeps what it had. The
// replaced text is freed off the window's thread, as a huge one takes a while.
void setNoteViewText(NoteView &view, QString text, BackgroundWait &wait);
