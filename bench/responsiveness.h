#pragma once

#include <QString>

// A child process that retrieves a slow document in Quibbet's window while a 10 ms timer ticks
// on the GUI thread, and prints the longest gap between ticks during the transfer
// ("transfer_gap_ms=", ending "transfer_gap_end_ms=" after the click), the stretch from the
// last tick before the text is assigned until it is shown ("assignment_ms="), the longest
// stall of all from the click until the text is shown ("stall_ms="), and how long until then
// ("total_ms=").
int measureResponsiveness(int &argc, char **argv, const QString &url);
