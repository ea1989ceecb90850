/*
 * Runs a command and shows one message box when it raises a Failure, runs out of memory or raises
 * another standard exception.
 */
#include "platform/unhandled_failures.h"

#include "platform/base/failure.h"
#include "platform/message_box.h"

#include <new>

void reportUnhandledFailures(MessageBox &messages, const std::function<void()> &command)
{
    try {
        command();
    } catch (const Failure &failure) {
        messages.MsgBox(failure.description());
    } catch (const std::bad_alloc &) {
        messages.MsgBox(QStringLiteral("Out of memory"));
    } catch (const std::exception &failure) {
        // what() is read in the local 8-bit encoding.
        messages.MsgBox(QString::fromLocal8Bit(failure.what()));
    }
}
