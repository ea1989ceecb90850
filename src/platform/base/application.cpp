/*
 * Supplies the version text that the build defines as QUIBBET_VERSION.
 */
#include "platform/base/application.h"

QString applicationVersion()
{
    return QStringLiteral(QUIBBET_VERSION);
}
