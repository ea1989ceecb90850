#pragma once

// A child process that builds the note's text buffer from the 50 MB page and edits and reads
// it, printing "name=value" figures: the build, a character inserted 1000 times each at the
// start, in the middle and at the end (median and worst), lineOf and lineStart at random, a
// copy of the whole text, and the heap that the buffer holds against the text's UTF-16 size.
int timeTextBuffer();
