#pragma once

#include <QStringList>

// Serves the documents on loopback, runs every measurement in child processes of this same
// program, and prints the tables. Arguments: [--reps N] [--only WORD] (cases whose name holds
// WORD; "keystrokes", "startup", "responsiveness", "buffer" and "view" name those parts).
int runBenchmarks(const QStringList &arguments);
// Serves the documents and prints their URLs until stdin closes, for profiling one child.
int serveDocuments();
