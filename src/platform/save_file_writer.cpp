#include "save_file_writer.h"
