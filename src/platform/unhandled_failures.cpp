#include "unhandled_failures.h"
