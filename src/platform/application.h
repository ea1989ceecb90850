#pragma once

#include <QString>

// The application's own title and version, shown in message boxes and sent to servers.
inline QString applicationTitle()
{
    return QStringLiteral("Quibbet");
}
inline QString applicationVersion()
{
    return QStringLiteral("1.00");
}
