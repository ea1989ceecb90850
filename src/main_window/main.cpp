#include "application.h"
#include "curl_inet.h"
#include "form1.h"
#include "qt_common_dialog.h"
#include "qt_message_box.h"
#include "save_file_writer.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const CurlLibrary curl;
    QApplication app(argc, argv);
    QApplication::setApplicationName(applicationTitle());
    QApplication::setApplicationVersion(applicationVersion());

    Form1 window({std::make_unique<CurlInet>(), std::make_unique<QtCommonDialog>(),
                  std::make_unique<QtMessageBox>(), std::make_unique<SaveFileWriter>()});
    window.show();
    return app.exec();
}
