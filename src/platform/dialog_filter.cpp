#include "dialog_filter.h"
