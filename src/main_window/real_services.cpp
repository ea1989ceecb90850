#include "real_services.h"

#include "curl_inet.h"
#include "qt_common_dialog.h"
#include "qt_message_box.h"
#include "save_file_writer.h"

Form1Services realServices()
{
    return {std::make_unique<CurlInet>(), std::make_unique<QtCommonDialog>(),
            std::make_unique<QtMessageBox>(), std::make_unique<SaveFileWriter>()};
}
