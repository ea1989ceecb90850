/*
 * Wraps libcurl's URL API. Parsing returns an owned handle whatever happens, with the parse result
 * left in error, and each part read is copied into a QByteArray.
 */
#include "platform/transfer/curl_url.h"

#include <new>

CurlUrl parsedCurlUrl(const QByteArray &address, CURLUcode &error)
{
    CurlUrl url(curl_url());
    if (!url)
        throw std::bad_alloc();
    error = curl_url_set(url.get(), CURLUPART_URL, address.constData(),
                         CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME);
    return url;
}

QByteArray curlUrlPart(CURLU *url, CURLUPart part, unsigned int flags)
{
    char *text = nullptr;
    // Any failure, including a part the address lacks, gives an empty result.
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK)
        return {};
    const QByteArray value(text);
    curl_free(text);
    return value;
}
