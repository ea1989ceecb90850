#pragma once

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

// Which addresses are fetched and how they go out on the wire.

// The schemes that a typed address may use, and those that a redirect may lead to: a document
// on the network must never lead us to read a local file.
inline constexpr char servedSchemes[] = "http,https,ftp,ftps,file";
inline constexpr char redirectSchemes[] = "http,https,ftp,ftps";

bool isServedScheme(const QString &scheme);

// Parts of an address, for deciding and describing; the host in its Unicode form. The address
// itself is never echoed: it may carry a password.
struct UrlParts {
    bool valid = false;
    CURLUcode error = CURLUE_OK;
    QString scheme;
    QString host;
    QString port;
    QString path;
};

// Parsed the way libcurl parses CURLOPT_URL, so a scheme-less address is guessed alike.
UrlParts parseUrl(const QByteArray &address);

// The typed address as it goes out: the host in its ASCII (IDNA) form, spaces and non-ASCII
// letters after the host percent-encoded, nothing else touched. Raises Failure for a host that
// has no ASCII form.
QByteArray wireAddress(const QString &url);

// The address that will be fetched for a typed URL; raises Failure for one that will not be
// (not a URL, a host holding a character that no host may hold or with no ASCII form, a
// control character before the path, an unsupported scheme, a local file that is not a regular
// file).
QByteArray checkedAddress(const QString &url);
