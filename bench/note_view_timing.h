#pragma once

// A child process that shows the note view (not yet in the window) alone, printing "name=value"
// figures for the 50 MB page and the 5 MB one-line page: from setText to the end of the first
// paint, and a key typed at the start, in the middle and at the end until it is painted (median
// and worst), and the resident memory against the text's UTF-16 size.
int timeNoteView(int &argc, char **argv);
