/*
 * Makes a temporary home folder with a private runtime subfolder, and builds an environment that
 * points HOME and the XDG folders into it after removing the variables that name a display, a
 * desktop, a session or a bus. create must succeed before path, runtimeFolder or environment are
 * called, since each of them dereferences m_dir.
 */
#include "test_home.h"

#include <QDir>
#include <QFile>

bool TestHome::create()
{
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("cannot make a home folder: %1").arg(m_dir->errorString());
        return false;
    }
    // Wayland compositors and D-Bus want the runtime folder private.
    QDir(m_dir->path()).mkpath(QStringLiteral("runtime"));
    // Mode 0700: read, write and search for the owner only.
    QFile::setPermissions(runtimeFolder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

QProcessEnvironment TestHome::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS",
          "AT_SPI_BUS_ADDRESS", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "QT_QPA_PLATFORM",
          "QT_QPA_PLATFORMTHEME", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_IM_MODULE",
          "XMODIFIERS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "WAYLAND_DEBUG"})
        environment.remove(QString::fromLatin1(name));
    const QString home = path();
    // A fixed locale, so that programs' messages and formatting do not depend on the locale of
    // whoever runs the test.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    return environment;
}
