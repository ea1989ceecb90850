/*
 * Runs a command and turns any std::exception that escapes it into a message box.
 */
#include "main_window/unhandled_failures.h"

#include "platform/base/failure.h"
#include "platform/message_box.h"

void reportUnhandledFailures(MessageBox &messages, const std::function<void()> &command)
{
    try {
        command();
    } catch (const std::exception &) {
        messages.MsgBox(currentFailureDescription());
    }
}
