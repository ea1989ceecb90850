#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

typedef struct _GCancellable GCancellable;

// The proxy that the desktop's settings give for an address, as its browser would use it. GIO's
// proxy resolver reads them: GNOME's own settings under GNOME (automatic configuration scripts
// run by its PAC runner), and elsewhere libproxy's reading of the desktop's, KDE's included.
class DesktopProxy {
public:
    DesktopProxy();
    ~DesktopProxy();
    DesktopProxy(const DesktopProxy &) = delete;
    DesktopProxy &operator=(const DesktopProxy &) = delete;

    // libcurl's CURLOPT_PROXY for a checked address, "" for a direct connection; nothing when
    // the environment's proxy variables decide (libcurl reads them itself) or no proxy applies.
    // May block for long, fetching a configuration script: never on the window's thread.
    // Raises Failure, or Cancelled after cancel().
    std::optional<QByteArray> proxyFor(const QByteArray &address);
    // From any thread.
    void cancel();

private:
    GCancellable *m_cancellable;
};

// The variables that libcurl takes a proxy from: "<scheme>_proxy" (for http only in lower case,
// the upper case being settable by a web server's CGI scripts), then "all_proxy".
inline constexpr const char *curlProxyVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY",
                                                     "ftp_proxy",  "FTP_PROXY",   "ftps_proxy",
                                                     "FTPS_PROXY", "all_proxy",   "ALL_PROXY"};

// Whether any of them is set; an empty one counts as unset.
bool proxyVariablesSet();

// The address as a resolver and a configuration script see it: no user name or password, no
// fragment, and for https (or a path that is no valid URI's) no path either, as browsers hand
// it over.
QByteArray resolverAddress(const QByteArray &address);

// libcurl's form of the first proxy in a resolver's answer that libcurl can use ("" for a
// direct connection); raises Failure when there is none.
QByteArray curlProxy(const QStringList &answer);
