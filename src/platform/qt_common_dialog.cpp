#include "qt_common_dialog.h"
