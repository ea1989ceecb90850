#include "curl_inet.h"

#include "failure.h"

#include <curl/curl.h>

CurlLibrary::CurlLibrary() { curl_global_init(CURL_GLOBAL_DEFAULT); }
CurlLibrary::~CurlLibrary() { curl_global_cleanup(); }

CurlInet::CurlInet(TransferLimits limits) : m_limits(limits) {}

// Placeholder until the transfer lands.
QString CurlInet::OpenURL(const QString &url)
{
    throw Failure(QStringLiteral("Cannot open %1 yet").arg(url));
}
