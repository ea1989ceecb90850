#include "note_text.h"
