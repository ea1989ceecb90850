#pragma once

#include <QString>

// The application's own title and version, shown in message boxes and sent to servers.
inline QString applicationTitle()
{
    return QStringLiteral("Quibbet");
}

// The project's version, as the build gives it.
QString applicationVersion();
