#include "application.h"
#include "curl_inet.h"
#include "form1.h"
#include "real_services.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const CurlLibrary curl;
    QApplication app(argc, argv);
    QApplication::setApplicationName(applicationTitle());
    QApplication::setApplicationVersion(applicationVersion());

    Form1 window(realServices());
    window.show();
    return app.exec();
}
