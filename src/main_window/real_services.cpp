/*
 * Builds the services the window runs with. One BackgroundWait is shared by the libcurl transfers
 * and the file writer, so every long operation waits and shows progress the same way.
 */
#include "main_window/real_services.h"

#include "platform/curl/curl_inet.h"
#include "platform/qt/qt_common_dialog.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/save_file_writer.h"
#include "platform/wait/background_wait.h"

Form1Services realServices()
{
    auto wait = std::make_shared<BackgroundWait>();
    auto inet = std::make_unique<CurlInet>(TransferLimits{}, wait);
    auto files = std::make_unique<SaveFileWriter>(wait);
    return {std::move(wait), std::move(inet), std::make_unique<QtCommonDialog>(),
            std::make_unique<QtMessageBox>(), std::move(files)};
}
