/*
 * Describes the exception being handled, in words for the user.
 */
#include "platform/base/failure.h"

#include <new>

QString currentFailureDescription()
{
    try {
        // Rethrowing sorts the exception by its type, and Failure must be caught before its base,
        // std::exception.
        throw;
    } catch (const Failure &failure) {
        return failure.description();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("The document is too large to hold in memory");
    } catch (const std::exception &failure) {
        return QString::fromLocal8Bit(failure.what());
    }
}
