#include "platform/base/byte_count.h"

#include <QLocale>

#include <cmath>

// QLocale::formattedDataSize reads worse here: it writes "1 bytes", "256.00 MiB" and "64.0 KiB",
// where people write "1 byte", "256 MiB" and "64 KiB".
QString byteCountText(qint64 bytes)
{
    if (bytes < 1024)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    static const char *const units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    // Whole figures read better without a trailing ".0".
    const double rounded = std::round(value * 10) / 10;
    const int decimals = rounded == std::floor(rounded) ? 0 : 1;
    return QStringLiteral("%1 %2").arg(QLocale().toString(rounded, 'f', decimals),
                                       QLatin1String(units[unit]));
}
