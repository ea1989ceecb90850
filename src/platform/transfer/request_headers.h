#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QStringList>

#include <curl/curl.h>

#include <memory>

// The headers of a browser's navigation that every request carries besides libcurl's own: a
// site that negotiates sends the page and the language that a browser gets.

// "de-DE,de;q=0.9,fr;q=0.8" for languages most wanted first, as QLocale::uiLanguages() gives
// them; empty when they name none (the C and POSIX locales).
QByteArray acceptLanguage(const QStringList &uiLanguages);

// "Accept: ..." and, when the locale names languages, "Accept-Language: ...".
QList<QByteArray> navigationHeaders(const QLocale &locale);

struct CurlHeaderListFree {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using CurlHeaderList = std::unique_ptr<curl_slist, CurlHeaderListFree>;

// The lines as libcurl takes them; raises std::bad_alloc.
CurlHeaderList curlHeaderList(const QList<QByteArray> &lines);
