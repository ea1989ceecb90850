#include "main_window/program.h"

#include "main_window/real_services.h"
#include "platform/base/application.h"

Program::Program(int &argc, char **argv)
    : m_application(argc, argv)
{
    QApplication::setApplicationName(applicationTitle());
    QApplication::setApplicationVersion(applicationVersion());
    m_window = std::make_unique<Form1>(realServices());
    m_window->show();
}
