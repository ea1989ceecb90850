#pragma once

#include "platform/base/failure.h"

#include <QString>

// The description of the Failure that call raises; empty when it raises none.
template <typename Call> QString failureOf(Call &&call)
{
    try {
        call();
    } catch (const Failure &failure) {
        return failure.description();
    }
    return {};
}
