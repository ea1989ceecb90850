#include "platform/qt/dialog_filter.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString filter =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const QString &nameFilter : toQtNameFilters(filter)) {
        // Every type that comes out has a description and at least one pattern.
        if (!nameFilter.endsWith(u')') || nameFilter.contains(u'|'))
            __builtin_trap();
    }
    return 0;
}
