#include "main_window/program.h"

#include "main_window/real_services.h"
#include "platform/base/application.h"

Program::Program(int &argc, char **argv)
    : m_application(argc, argv)
{
    QApplication::setApplicationName(applicationTitle());
    QApplication::setApplicationVersion(applicationVersion());
    // Names the desktop entry, and so the Wayland app id, whatever the executable is called.
    QGuiApplication::setDesktopFileName(QStringLiteral("quibbet"));
    m_window = std::make_unique<Form1>(realServices());
    m_window->show();
}
