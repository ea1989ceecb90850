/*
 * Reads current and peak resident memory in KiB from /proc/self/status, and restarts the peak
 * through clear_refs.
 */
#include "peak_memory.h"

#include <QFile>

namespace {

// A "Name:    123456 kB" line of /proc/self/status.
qint64 statusKiB(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

} // namespace

qint64 peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

qint64 residentKiB()
{
    return statusKiB("VmRSS:");
}

void resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing 5 resets the peak resident figure. If the file cannot be opened, the peak
    // is left as it was.
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}
