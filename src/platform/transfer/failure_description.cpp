#include "platform/transfer/failure_description.h"

#include "platform/base/byte_count.h"

#include <QRegularExpression>

#include <cerrno>

namespace {

// Failure descriptions are shown in a one-line message.
QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return text.simplified();
}

QString standardReason(long status)
{
    switch (status) {
    case 204:
        return QStringLiteral("No Content");
    case 205:
        return QStringLiteral("Reset Content");
    case 304:
        return QStringLiteral("Not Modified");
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 405:
        return QStringLiteral("Method Not Allowed");
    case 406:
        return QStringLiteral("Not Acceptable");
    case 407:
        return QStringLiteral("Proxy Authentication Required");
    case 408:
        return QStringLiteral("Request Timeout");
    case 410:
        return QStringLiteral("Gone");
    case 429:
        return QStringLiteral("Too Many Requests");
    case 451:
        return QStringLiteral("Unavailable For Legal Reasons");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 501:
        return QStringLiteral("Not Implemented");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    case 504:
        return QStringLiteral("Gateway Timeout");
    default:
        return {};
    }
}

QString secondsText(long seconds)
{
    return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}

QString connectionError(long osError)
{
    switch (osError) {
    case ECONNREFUSED:
        return QStringLiteral("connection refused");
    case ECONNRESET:
        return QStringLiteral("connection reset");
    case ETIMEDOUT:
        return QStringLiteral("no answer");
    case EHOSTUNREACH:
        return QStringLiteral("host unreachable");
    case ENETUNREACH:
        return QStringLiteral("network unreachable");
    default:
        return {};
    }
}

// An address as it was given, without its user-info. Neither a host nor a port may hold an
// '@', so the user-info ends at the last one under any reading of the address (a path's '@'
// goes with it, which errs the safe way), and starts after the scheme's "://", or at the
// start when there is no scheme.
QString withoutUserInfo(const QString &address)
{
    const qsizetype userInfoEnd = address.lastIndexOf(u'@');
    if (userInfoEnd < 0)
        return address;
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const qsizetype schemeEnd = scheme.match(address).capturedEnd();
    const qsizetype userInfoStart = schemeEnd > 0 && schemeEnd <= userInfoEnd ? schemeEnd : 0;
    return address.first(userInfoStart) + address.sliced(userInfoEnd + 1);
}

// libcurl writes at most CURL_ERROR_SIZE - 1 bytes of a message; a longer one is cut, possibly
// inside an address's user-info, before the '@' that would show where it ends.
bool mayBeCut(const QString &errorText)
{
    return errorText.toUtf8().size() >= CURL_ERROR_SIZE - 1;
}

// libcurl's messages that reject a proxy quote its address as it was given, password and all:
// "<start>'<address>'" and at most a reason without quotes after it, so the address ends at
// the message's last quote whatever it holds. Null for any other message.
QString rejectedProxy(const QString &text, bool cut)
{
    static const struct {
        const char *start;
        const char *what;
    } rejections[] = {
        {"Unsupported proxy syntax in '", "is not valid"},
        {"Unsupported proxy scheme for '", "names an unsupported scheme"},
        {"Unsupported proxy '", "names an HTTPS proxy, which this system's libcurl cannot use"},
    };
    for (const auto &rejection : rejections) {
        const QLatin1String start(rejection.start);
        if (!text.startsWith(start))
            continue;
        const QString what = QLatin1String(rejection.what);
        const qsizetype end = text.lastIndexOf(u'\'');
        if (cut || end < start.size())
            return QStringLiteral("The proxy address %1").arg(what);
        const QString address = text.sliced(start.size(), end - start.size());
        return QStringLiteral("The proxy address \"%1\" %2").arg(withoutUserInfo(address), what);
    }
    return {};
}

// libcurl's text for the rest: any message may quote an address with its user-info, which
// ends at an '@'. A message that holds one, or that may have been cut before it, gives way to
// the code's general text.
QString detailOf(const TransferObservation &seen, const QString &text, bool cut)
{
    if (text.isEmpty() || cut || text.contains(u'@'))
        return QString::fromUtf8(curl_easy_strerror(seen.code));
    return text;
}

QString describe(const TransferObservation &seen, const TransferLimits &limits)
{
    const QString text = oneLine(seen.errorText);
    const bool cut = mayBeCut(seen.errorText);
    if (const QString proxy = rejectedProxy(text, cut); !proxy.isNull())
        return proxy;
    QString detail = detailOf(seen, text, cut);
    const UrlParts &where = seen.where;

    switch (seen.code) {
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        if (!seen.receiveFailure.isEmpty())
            return seen.receiveFailure;
        if (seen.outOfMemory)
            return tooLargeToHold();
        if (seen.tooLarge || seen.code == CURLE_FILESIZE_EXCEEDED)
            return QStringLiteral("The document is larger than %1")
                .arg(byteCountText(limits.maxDocumentBytes));
        break;
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("The server's reply is too large to hold in memory");
    case CURLE_UNSUPPORTED_PROTOCOL:
        if (where.scheme == QLatin1String("file"))
            return QStringLiteral("The server redirected to a local file, which is not allowed");
        if (!isServedScheme(where.scheme))
            return QStringLiteral("The server redirected to an unsupported URL scheme \"%1\"")
                .arg(where.scheme);
        // libcurl also reports a reply that is not HTTP at all this way.
        return QStringLiteral("The server's reply was not understood (%1)").arg(detail);
    case CURLE_URL_MALFORMAT:
        if (seen.redirects > 0)
            return QStringLiteral("The server redirected to an address that is not a valid URL");
        return QStringLiteral("The address is not a valid URL");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Could not resolve host %1").arg(where.host);
    case CURLE_COULDNT_CONNECT: {
        // libcurl names the address it tried, which is the proxy's when one is in use.
        static const QRegularExpression tried(
            QStringLiteral("^Failed to connect to (\\S+) port (\\d+)"));
        const QRegularExpressionMatch match = tried.match(detail);
        const QString host = match.hasMatch() ? match.captured(1) : where.host;
        const QString port = match.hasMatch() ? match.captured(2) : where.port;
        const QString cause = connectionError(seen.osError);
        const QString failed = QStringLiteral("Could not connect to %1 port %2").arg(host, port);
        return cause.isEmpty() ? failed : failed + QStringLiteral(": ") + cause;
    }
    case CURLE_OPERATION_TIMEDOUT:
        if (!seen.connected)
            return QStringLiteral("Could not connect to %1 port %2: no answer within %3")
                .arg(where.host, where.port, secondsText(limits.connectTimeoutSeconds));
        // An FTP server's control reply that never came.
        if (detail.contains(QLatin1String("response timeout"), Qt::CaseInsensitive))
            return QStringLiteral("The server did not answer within %1")
                .arg(secondsText(limits.stallSeconds));
        return QStringLiteral("The server stopped sending data (less than %1 a second for %2)")
            .arg(byteCountText(limits.stallBytesPerSecond), secondsText(limits.stallSeconds));
    case CURLE_PARTIAL_FILE:
        return endedEarly();
    case CURLE_RECV_ERROR:
        return QStringLiteral("%1 (%2)").arg(endedEarly(), detail);
    case CURLE_GOT_NOTHING:
        return QStringLiteral("The server closed the connection without answering");
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral("The server's reply was not understood (%1)").arg(detail);
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("Too many redirects (more than %1)").arg(limits.maxRedirects);
    case CURLE_PEER_FAILED_VERIFICATION:
        if (detail.startsWith(QLatin1String("SSL certificate problem: ")))
            detail.remove(0, detail.indexOf(u':') + 2);
        return QStringLiteral("The server's certificate could not be verified: %1").arg(detail);
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("Could not set up a secure connection to %1: %2")
            .arg(where.host, detail);
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("The system's trusted certificates could not be loaded");
    case CURLE_FILE_COULDNT_READ_FILE:
        return QStringLiteral("Could not read the file %1").arg(where.path);
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return QStringLiteral("The document was not found on the server");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("The server denied access to the document");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("The server refused the login");
    default:
        break;
    }
    return detail;
}

} // namespace

QString describeFailure(const TransferObservation &seen, const TransferLimits &limits)
{
    return oneLine(describe(seen, limits));
}

QString describeHttpStatus(long status, const QByteArray &reason)
{
    QString text = oneLine(QString::fromLatin1(reason));
    if (text.isEmpty())
        text = standardReason(status);
    text.truncate(100);
    if (text.isEmpty())
        return QStringLiteral("HTTP %1").arg(status);
    return QStringLiteral("HTTP %1 %2").arg(status).arg(text);
}

bool carriesNoDocument(long status)
{
    return status == 204 || status == 205 || status == 304;
}

QString noDocumentSent(long status, const QByteArray &reason)
{
    return QStringLiteral("The server sent no document (%1)")
        .arg(describeHttpStatus(status, reason));
}

QString tooLargeToHold()
{
    return QStringLiteral("The document is too large to hold in memory");
}

QString endedEarly()
{
    return QStringLiteral("The transfer ended before the whole document arrived");
}
