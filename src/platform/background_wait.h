#pragma once

#include <functional>

class QEventLoop;
class QProgressDialog;

// How the window waits for work on a thread of its own, which quits loop when it ends.
// At first the window keeps painting and holds the user's input back for afterwards; once
// progressDelayMs have passed, a progress dialog with Cancel shows what showProgress writes
// in it, and only the dialog takes input while a close request still goes through.
//
// Returns once finished() holds. Raises Cancelled when the user cancels or the application
// quits first: the window goes on without the work, which must own what it uses and end on
// its own.
void waitForBackground(QEventLoop &loop, int progressDelayMs, const std::function<bool()> &finished,
                       const std::function<void(QProgressDialog &)> &showProgress);
