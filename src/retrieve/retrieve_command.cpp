#include "retrieve_command.h"
