#pragma once

#include <QByteArray>
#include <QString>

// Child processes that time one document from the click to the note box showing it, and print
// "ms=" and "peak_kib=" lines (the process's VmHWM then). They return the exit status.

// Quibbet's window with its real transfer; the click on "Retrieve HTML" starts the clock.
int timeOurRetrieve(int &argc, char **argv, const QString &url);
// The floor: a bare libcurl fetch, one decode with the known charset, and setPlainText on a
// bare box of the same size.
int timeFloorRetrieve(int &argc, char **argv, const QString &url, const QByteArray &charset);
