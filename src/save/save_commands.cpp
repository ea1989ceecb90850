#include "save_commands.h"
