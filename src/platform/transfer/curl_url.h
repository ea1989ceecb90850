#pragma once

#include <QByteArray>

#include <curl/curl.h>

#include <memory>

// libcurl's URL parser, which deciding on an address and asking for its proxy both read it with.

struct CurlUrlCleanup {
    void operator()(CURLU *url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlCleanup>;

// The address parsed the way libcurl parses CURLOPT_URL, so a scheme-less one is guessed alike;
// error says why it could not be. Raises std::bad_alloc.
CurlUrl parsedCurlUrl(const QByteArray &address, CURLUcode &error);

// One part of a parsed address; empty when it has none.
QByteArray curlUrlPart(CURLU *url, CURLUPart part, unsigned int flags = 0);
