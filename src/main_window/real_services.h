#pragma once

#include "main_window/form1.h"

// What the program runs with: libcurl transfers, Qt's save dialog and message boxes, and
// atomic file writes.
Form1Services realServices();
