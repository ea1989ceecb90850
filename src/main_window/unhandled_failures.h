#pragma once

#include <functional>

class MessageBox;

// Runs a command; a failure that it lets through is shown in a message box with the
// application's title, and the program goes on.
void reportUnhandledFailures(MessageBox &messages, const std::function<void()> &command);
