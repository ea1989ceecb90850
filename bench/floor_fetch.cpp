/*
 * Fetches a URL with one blocking libcurl easy transfer, with appendBody adding each received
 * chunk to a QByteArray.
 */
#include "floor_fetch.h"

#include "platform/transfer/content_decoding.h"

#include <curl/curl.h>

#include <new>

namespace {

size_t appendBody(char *data, size_t size, size_t count, void *body)
{
    try {
        static_cast<QByteArray *>(body)->append(data, qsizetype(size * count));
    } catch (const std::bad_alloc &) {
        // Returning fewer bytes than were handed over makes libcurl abort with a write error, so
        // an allocation failure ends as an empty result.
        return 0;
    }
    return size * count;
}

} // namespace

QByteArray fetchWithBareCurl(const QByteArray &url)
{
    CURL *easy = curl_easy_init();
    if (!easy)
        return {};
    QByteArray body;
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    // The same offer as Quibbet makes, though here libcurl undoes the coding itself.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ContentDecoding::acceptEncoding());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    // Any failure returns an empty array, even when part of the body had arrived.
    return result == CURLE_OK ? body : QByteArray();
}
