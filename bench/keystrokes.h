#pragma once

#include <QByteArray>
#include <QString>

// Child processes that fetch a document, show it, then type 10 keys each at the start, in the
// middle and at the end of the text, and print the median and worst time from each key press
// until the note box has painted it ("start_median_ms=", "start_worst_ms=", "middle_...",
// "end_..."). They return the exit status.

// Quibbet's window with its real transfer.
int timeOurKeystrokes(int &argc, char **argv, const QString &url);
// The floor: the text decoded with the known charset in a bare box of the note box's size.
int timeFloorKeystrokes(int &argc, char **argv, const QString &url, const QByteArray &charset);
