#include "curl_transfer.h"
