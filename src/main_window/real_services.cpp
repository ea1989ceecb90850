#include "main_window/real_services.h"

#include "platform/curl_inet.h"
#include "platform/qt_common_dialog.h"
#include "platform/qt_message_box.h"
#include "platform/save_file_writer.h"

Form1Services realServices()
{
    return {std::make_unique<CurlInet>(), std::make_unique<QtCommonDialog>(),
            std::make_unique<QtMessageBox>(), std::make_unique<SaveFileWriter>()};
}
