#include "qt_message_box.h"
