#pragma once

// Child processes for the note view, shown alone at the note box's size, one document each:
// "page" (50 MB), "line" (the 5 MB one-line page), "lines2mi" (2 Mi lines of 63 characters) and
// "lines5mi" (5 Mi lines of 40); argv[3] names it. They print "name=value" figures and return
// the exit status.

// Loads the document as the window does, off the GUI thread with the wait, and prints the time
// to the first paint, the longest GUI stall meanwhile, the peak resident memory against the
// text's UTF-16 size (the idle window aside), a key typed at the start, middle and end until
// painted (median and worst), first at once after the caret's paint, then again 150 ms after
// the caret moved, and the GUI hold of a 5 MB line pasted and a key typed after it,
// select-all, copy, reading the text for a save (and the whole save's longest GUI stall), and
// deleting everything then undoing it.
int timeNoteView(int &argc, char **argv);
// The floor: the same text given to a bare QPlainTextEdit by setPlainText, until painted.
int timeNoteViewFloor(int &argc, char **argv);
