/*
 * Pairs libcurl's global setup with its cleanup over each holder's lifetime.
 */
#include "platform/transfer/curl_library.h"

#include <curl/curl.h>

CurlLibrary::CurlLibrary()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

CurlLibrary::~CurlLibrary()
{
    curl_global_cleanup();
}
