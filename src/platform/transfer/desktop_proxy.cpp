/*
 * Finds the desktop's proxy for an address through GIO's default resolver and puts the answer in
 * libcurl's CURLOPT_PROXY form. proxyFor first steps aside for the environment's proxy variables.
 * It then trims the address with resolverAddress and runs the blocking lookup under a GCancellable
 * that cancel() can trigger from another thread. Finally curlProxy picks the first usable entry.
 * The cancellable lives as long as the object, so one cancel() also stops every later lookup.
 */
#include "platform/transfer/desktop_proxy.h"

#include "platform/base/failure.h"
#include "platform/transfer/curl_url.h"

#include <curl/curl.h>
#include <gio/gio.h>

#include <cstdlib>
#include <memory>

namespace {

struct StrvFree {
    void operator()(gchar **strings) const { g_strfreev(strings); }
};

struct ErrorFree {
    void operator()(GError *error) const { g_error_free(error); }
};

QByteArray schemeOf(const QByteArray &proxy)
{
    const qsizetype end = proxy.indexOf("://");
    return end < 0 ? QByteArray() : proxy.left(end).toLower();
}

} // namespace

DesktopProxy::DesktopProxy()
    : m_cancellable(g_cancellable_new())
{
}

DesktopProxy::~DesktopProxy()
{
    g_object_unref(m_cancellable);
}

std::optional<QByteArray> DesktopProxy::proxyFor(const QByteArray &address)
{
    // When any of these variables is set, libcurl takes its proxy from them, so the desktop is not
    // asked.
    if (proxyVariablesSet())
        return std::nullopt;
    const QByteArray asked = resolverAddress(address);
    // An address libcurl cannot parse comes back empty here, and a file: address has no proxy to
    // look up.
    if (asked.isEmpty() || asked.startsWith("file:"))
        return std::nullopt;

    GError *failed = nullptr;
    const std::unique_ptr<gchar *, StrvFree> answer(g_proxy_resolver_lookup(
        g_proxy_resolver_get_default(), asked.constData(), m_cancellable, &failed));
    const std::unique_ptr<GError, ErrorFree> error(failed);
    // Checked before the error so that a lookup stopped by cancel() raises Cancelled rather than
    // Failure.
    if (g_cancellable_is_cancelled(m_cancellable))
        throw Cancelled();
    if (error)
        throw Failure(QStringLiteral("Could not find the proxy for this address in the "
                                     "desktop's settings: %1")
                          .arg(QString::fromUtf8(error->message)));
    QStringList proxies;
    // The answer may be null; otherwise it ends at its first null entry.
    for (gchar **proxy = answer.get(); proxy && *proxy; ++proxy)
        proxies.append(QString::fromUtf8(*proxy));
    return curlProxy(proxies);
}

void DesktopProxy::cancel()
{
    g_cancellable_cancel(m_cancellable);
}

bool proxyVariablesSet()
{
    for (const char *name : curlProxyVariables) {
        const char *value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

QByteArray resolverAddress(const QByteArray &address)
{
    CURLUcode error = CURLUE_OK;
    const CurlUrl url = parsedCurlUrl(address, error);
    if (error != CURLUE_OK)
        return {};
    // Cleared before anything reaches the resolver, so neither it nor a configuration script sees
    // credentials.
    for (const CURLUPart part :
         {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS, CURLUPART_FRAGMENT})
        curl_url_set(url.get(), part, nullptr, 0);
    const bool secure = curlUrlPart(url.get(), CURLUPART_SCHEME).toLower() == "https";
    // GIO refuses an address that is not a valid URI, as one with a stray '%' is; a resolver
    // needs only its scheme, host and port.
    if (secure || !g_uri_is_valid(curlUrlPart(url.get(), CURLUPART_URL).constData(),
                                  G_URI_FLAGS_NONE, nullptr)) {
        curl_url_set(url.get(), CURLUPART_PATH, "/", 0);
        curl_url_set(url.get(), CURLUPART_QUERY, nullptr, 0);
    }
    return curlUrlPart(url.get(), CURLUPART_URL);
}

QByteArray curlProxy(const QStringList &answer)
{
    QStringList kinds;
    for (const QString &entry : answer) {
        const QByteArray proxy = entry.toUtf8();
        const QByteArray scheme = schemeOf(proxy);
        const QByteArray rest = proxy.mid(scheme.size());
        if (scheme == "direct")
            return QByteArray("");
        if (scheme == "http" || scheme == "https" || scheme == "socks4" || scheme == "socks4a")
            return scheme + rest;
        // GIO and browsers have a SOCKS 5 proxy look names up itself.
        if (scheme == "socks" || scheme == "socks5")
            return "socks5h" + rest;
        // A desktop's proxy for FTP addresses is an HTTP proxy, as browsers use it.
        if (scheme == "ftp")
            return "http" + rest;
        // Named by kind alone: without "://", what comes before the ':' may be a user name.
        const bool userFirst = scheme.isEmpty() && entry.contains(u'@');
        kinds.append(userFirst ? QStringLiteral("unknown") : entry.section(u':', 0, 0));
    }
    // Reached when the answer held no usable entry; an empty answer reads as "none".
    throw Failure(QStringLiteral("The desktop's proxy settings give no proxy that can be used "
                                 "(%1)")
                      .arg(kinds.isEmpty() ? QStringLiteral("none") : kinds.join(u", ")));
}
