#pragma once

#include <chrono>

// Child processes that start a GUI from nothing (QApplication included) and print how long it
// took until the window's first paint had ended ("ms="), and the steady clock then
// ("at_ns="), so that the parent can add the process's own start.

// Quibbet as its main() starts it.
int timeOurStartup(int &argc, char **argv, std::chrono::steady_clock::time_point start);
// A bare window of the same size showing the same picture.
int timeBareStartup(int &argc, char **argv, std::chrono::steady_clock::time_point start);
