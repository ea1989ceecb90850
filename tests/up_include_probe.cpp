// Built only by the up_include_fails test, which passes when this include is not found.
#include "main_window/form1.h"
