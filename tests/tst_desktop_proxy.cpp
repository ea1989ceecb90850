/*
 * Runs a separate probe executable whose home and environment are built for one desktop, after
 * writing that desktop's proxy settings into the home, and compares what it prints with the way
 * the fetch really went. For each row, two HttpFixture servers stand in: one serves /page and
 * /other directly, and the other answers the same absolute addresses as a proxy, so the reply text
 * shows which route was taken. initTestCase starts a session bus, whose address the GNOME rows
 * pass on, and records a loopback port that is then left closed. The last test runs a fetch in
 * this process instead and cancels it while its configuration script never arrives.
 */
#include "fetch_fakes.h"
#include "gate.h"
#include "http_fixture.h"
#include "platform/base/failure.h"
#include "platform/curl/curl_inet.h"
#include "platform/transfer/curl_library.h"
#include "test_home.h"
#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// The proxy settings of a desktop, written by the test in a home of its own the way GNOME
// (GSettings, here in its keyfile backend) and KDE (kioslaverc) keep them, and read by a fetch
// in a process that sees that home, against a loopback proxy and server of the test's own.
class tst_DesktopProxy : public QObject {
    Q_OBJECT

private slots:
    // Needs the probe to be executable, picks the closed port, and starts the bus whose address
    // every GNOME row uses.
    void initTestCase();
    void cleanupTestCase();
    void followsTheDesktop_data();
    void followsTheDesktop();
    void cancelWhileTheScriptDoesNotCome();

private:
    // The probe's output for the address in the desktop's environment.
    QString fetch(const QString &desktop, const QString &settings, const QStringList &variables,
                  const QString &url, TestHome &home);

    CurlLibrary m_curl;
    // Started once for all rows and stopped in cleanupTestCase.
    std::unique_ptr<ChildProcess> m_bus;
    // The first line the bus printed, handed to the GNOME probes as DBUS_SESSION_BUS_ADDRESS.
    QString m_busAddress;
    // A loopback port that was bound and then released, used where a row needs its connection
    // refused.
    quint16 m_closedPort = 0;
};

namespace {

// Bounds, in milliseconds, both the wait for the bus to print its address and the wait for each
// probe to finish.
constexpr int deadlineMs = 60000;

// Every proxy variable that libcurl or libproxy reads; the environment's say is tested by rows
// that set one.
const char *const proxyVariables[] = {"http_proxy",
                                      "HTTP_PROXY",
                                      "https_proxy",
                                      "HTTPS_PROXY",
                                      "ftp_proxy",
                                      "FTP_PROXY",
                                      "ftps_proxy",
                                      "FTPS_PROXY",
                                      "all_proxy",
                                      "ALL_PROXY",
                                      "no_proxy",
                                      "NO_PROXY",
                                      "GNOME_DESKTOP_SESSION_ID",
                                      "KDE_FULL_SESSION"};

// Sends addresses ending in /page through the proxy, the rest straight to the server.
const QByteArray pacScript = "function FindProxyForURL(url, host) {\n"
                             "  if (shExpMatch(url, \"*/page\"))\n"
                             "    return \"PROXY 127.0.0.1:{proxy}\";\n"
                             "  return \"DIRECT\";\n"
                             "}\n";

// Creates the parent directories first; it reports success only if the open, a full write and the
// flush all succeed, and because mkpath's result is ignored, a failed mkpath shows up as a failed
// open.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

void tst_DesktopProxy::initTestCase()
{
    // The probe's path comes from a compile definition, and the failure message names that path.
    QVERIFY2(QFileInfo(QStringLiteral(QUIBBET_FETCH_PROBE)).isExecutable(), QUIBBET_FETCH_PROBE);
    // Listening on loopback with no port given takes a free one; the server closes when it goes
    // out of scope at the end of this function, so later connections to that port are refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    m_closedPort = probe.serverPort();

    // GNOME runs automatic configuration scripts in a PAC runner that the session bus starts.
    TestHome busHome;
    QVERIFY2(busHome.create(), qPrintable(busHome.error()));
    m_bus = std::make_unique<ChildProcess>();
    m_bus->setProcessEnvironment(busHome.environment());
    // --print-address=1 writes the bus address to standard output, where it is read as the first
    // line below; --nofork keeps the daemon as this child process.
    m_bus->start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    QVERIFY2(m_bus->waitForReadyRead(deadlineMs),
             "dbus-daemon printed no address; scripts/install-deps.sh installs it");
    m_busAddress = QString::fromUtf8(m_bus->readLine()).trimmed();
    QVERIFY(!m_busAddress.isEmpty());
}

void tst_DesktopProxy::cleanupTestCase()
{
    // Guarded because initTestCase may fail before the bus exists.
    if (m_bus)
        m_bus->stop();
}

void tst_DesktopProxy::followsTheDesktop_data()
{
    QTest::addColumn<QString>("desktop");
    // The keyfile of GNOME's settings or KDE's kioslaverc; {proxy} is the proxy's port,
    // {closed} a port that nobody listens on, {pac} the address of an automatic configuration
    // script.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("variables");
    // {server} is the test's server.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("output");

    // %1 takes the ignore-hosts value written as GVariant text, in which @as [] is an empty array
    // of strings.
    const QString gnomeManual = u"[system/proxy]\nmode='manual'\nignore-hosts=%1\n"
                                "[system/proxy/http]\nhost='127.0.0.1'\nport={proxy}\n"_s;
    // GNOME's exceptions are localhost and 127.0.0.0/8 unless the user changes them.
    const QString gnomeAuto =
        u"[system/proxy]\nmode='auto'\nautoconfig-url='{pac}'\nignore-hosts=@as []\n"_s;
    // The proxy's host and port are separated by a space; %1 is the NoProxyFor list.
    const QString kdeManual =
        u"[Proxy Settings]\nProxyType=1\nhttpProxy=http://127.0.0.1 {proxy}\nNoProxyFor=%1\n"_s;
    const QString kdeAuto = u"[Proxy Settings]\nProxyType=2\nProxy Config Script={pac}\n"_s;
    const QString viaProxy = u"fetched: through the proxy"_s;
    const QString direct = u"fetched: straight from the server"_s;
    // The line the probe prints when its connection to the closed port fails.
    const QString refused = u"failed: Could not connect to 127.0.0.1 port {closed}: connection "
                            "refused"_s;

    QTest::newRow("GNOME, manual") << u"GNOME"_s << gnomeManual.arg(u"@as []"_s) << QStringList{}
                                   << u"{server}/page"_s << viaProxy;
    QTest::newRow("GNOME, manual, the host an exception")
        << u"GNOME"_s << gnomeManual.arg(u"['localhost', '127.0.0.1']"_s) << QStringList{}
        << u"{server}/page"_s << direct;
    QTest::newRow("GNOME, manual, another host an exception")
        << u"GNOME"_s << gnomeManual.arg(u"['127.0.0.2', '*.example']"_s) << QStringList{}
        << u"{server}/page"_s << viaProxy;
    // With no ignore-hosts key, GNOME's default exceptions apply, so the loopback server is
    // reached directly.
    QTest::newRow("GNOME, manual, exceptions as they come")
        << u"GNOME"_s
        << u"[system/proxy]\nmode='manual'\n[system/proxy/http]\nhost='127.0.0.1'\n"
           "port={proxy}\n"_s
        << QStringList{} << u"{server}/page"_s << direct;
    QTest::newRow("GNOME, none") << u"GNOME"_s << u"[system/proxy]\nmode='none'\n"_s
                                 << QStringList{} << u"{server}/page"_s << direct;
    QTest::newRow("GNOME, automatic configuration script, a proxy")
        << u"GNOME"_s << gnomeAuto << QStringList{} << u"{server}/page"_s << viaProxy;
    QTest::newRow("GNOME, automatic configuration script, direct")
        << u"GNOME"_s << gnomeAuto << QStringList{} << u"{server}/other"_s << direct;
    QTest::newRow("GNOME, manual, refused")
        << u"GNOME"_s
        << u"[system/proxy]\nmode='manual'\nignore-hosts=@as []\n"
           "[system/proxy/http]\nhost='127.0.0.1'\nport={closed}\n"_s
        << QStringList{} << u"{server}/page"_s << refused;
    // The same refusal with credentials set; followsTheDesktop checks that neither the user name
    // nor the password appears in the output.
    QTest::newRow("GNOME, manual with a password, refused")
        << u"GNOME"_s
        << u"[system/proxy]\nmode='manual'\nignore-hosts=@as []\n"
           "[system/proxy/http]\nhost='127.0.0.1'\nport={closed}\nuse-authentication=true\n"
           "authentication-user='alice'\nauthentication-password='secret'\n"_s
        << QStringList{} << u"{server}/page"_s << refused;
    // The proxy answers /denied with 407, which the probe reports as a failure.
    QTest::newRow("GNOME, manual, the proxy refuses the request")
        << u"GNOME"_s << gnomeManual.arg(u"@as []"_s) << QStringList{} << u"{server}/denied"_s
        << u"failed: HTTP 407 Proxy Authentication Required"_s;
    // The desktop's settings point at the closed port, so reaching the proxy shows that the
    // environment variable wins over the desktop.
    QTest::newRow("GNOME, manual, http_proxy decides")
        << u"GNOME"_s
        << u"[system/proxy]\nmode='manual'\nignore-hosts=@as []\n"
           "[system/proxy/http]\nhost='127.0.0.1'\nport={closed}\n"_s
        << QStringList{u"http_proxy=http://127.0.0.1:{proxy}"_s} << u"{server}/page"_s << viaProxy;
    QTest::newRow("GNOME, manual, the host in no_proxy")
        << u"GNOME"_s << gnomeManual.arg(u"@as []"_s) << QStringList{u"no_proxy=127.0.0.1"_s}
        << u"{server}/page"_s << direct;
    // An empty argument leaves NoProxyFor empty, so no host is an exception.
    QTest::newRow("KDE, manual") << u"KDE"_s << kdeManual.arg(QString()) << QStringList{}
                                 << u"{server}/page"_s << viaProxy;
    QTest::newRow("KDE, manual, the host an exception")
        << u"KDE"_s << kdeManual.arg(u"localhost,127.0.0.1"_s) << QStringList{}
        << u"{server}/page"_s << direct;
    QTest::newRow("KDE, none") << u"KDE"_s << u"[Proxy Settings]\nProxyType=0\n"_s << QStringList{}
                               << u"{server}/page"_s << direct;
    QTest::newRow("KDE, automatic configuration script, a proxy")
        << u"KDE"_s << kdeAuto << QStringList{} << u"{server}/page"_s << viaProxy;
    QTest::newRow("KDE, automatic configuration script, direct")
        << u"KDE"_s << kdeAuto << QStringList{} << u"{server}/other"_s << direct;
}

void tst_DesktopProxy::followsTheDesktop()
{
    QFETCH(QString, desktop);
    QFETCH(QString, settings);
    QFETCH(QStringList, variables);
    QFETCH(QString, url);
    QFETCH(QString, output);

    HttpFixture server;
    HttpFixture proxy;
    // A client sends a proxy the absolute address, so the proxy's routes are the base plus the
    // path, while the server sees only the path.
    const QByteArray base = server.url("").toUtf8();
    for (const QByteArray path : {"/page", "/other"}) {
        server.route(path, HttpReply::document("straight from the server"));
        proxy.route(base + path, HttpReply::document("through the proxy"));
    }
    proxy.route(base + "/denied", HttpReply::status(407, "Proxy Authentication Required"));
    // The direct server serves the configuration script, with the proxy's real port written into
    // it.
    server.route("/proxy.pac", HttpReply::document(QByteArray(pacScript).replace(
                                                       "{proxy}", QByteArray::number(proxy.port())),
                                                   "application/x-ns-proxy-autoconfig"));
    // Works on a copy and replaces all four placeholders, so the same function serves the
    // settings, variables, address and expected output.
    const auto resolved = [&](QString text) {
        return text.replace(u"{server}"_s, server.url(""))
            .replace(u"{pac}"_s, server.url("/proxy.pac"))
            .replace(u"{proxy}"_s, QString::number(proxy.port()))
            .replace(u"{closed}"_s, QString::number(m_closedPort));
    };
    for (QString &variable : variables)
        variable = resolved(variable);

    TestHome home;
    QVERIFY2(home.create(), qPrintable(home.error()));
    const QString shown = fetch(desktop, resolved(settings), variables, resolved(url), home);
    QCOMPARE(shown, resolved(output));
    // Checks that neither credential from the password row ever shows in the probe's output.
    for (const char *secret : {"alice", "secret"})
        QVERIFY2(!shown.contains(QLatin1String(secret)), qPrintable(shown));
}

// The desktop is asked on the fetch's worker: while its configuration script does not come,
// the window waits with Cancel, and Cancel ends the wait at once. KDE's settings, in this
// process, which asks no desktop before.
void tst_DesktopProxy::cancelWhileTheScriptDoesNotCome()
{
    // The request for the script gets no reply at all, so only Cancel can end the wait.
    HttpFixture server;
    server.route("/proxy.pac", HttpReply::silence());
    TestHome home;
    QVERIFY2(home.create(), qPrintable(home.error()));
    const QProcessEnvironment environment = home.environment();
    QVERIFY(writeFile(environment.value(u"XDG_CONFIG_HOME"_s) + u"/kioslaverc"_s,
                      "[Proxy Settings]\nProxyType=2\nProxy Config Script=" +
                          server.url("/proxy.pac").toUtf8() + '\n'));
    // The fetch runs in this process, so its own environment is changed: the proxy variables are
    // removed, which leaves kioslaverc to decide.
    for (const char *name : proxyVariables)
        qunsetenv(name);
    for (const char *name : {"HOME", "XDG_CONFIG_HOME"})
        qputenv(name, environment.value(QString::fromLatin1(name)).toUtf8());
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    qputenv("KDE_FULL_SESSION", "true");

    CurlInet inet(TransferLimits{}, progressAfter(100));
    QTimer user;
    // The timer clicks the dialog's button only once the server has seen a request, that is, once
    // the script is being waited for.
    whenProgressShows(
        user, [](QProgressDialog &dialog) { dialog.findChild<QPushButton *>()->click(); },
        [&server](const QProgressDialog &) { return !server.requests().isEmpty(); });
    // The deadline's callback does nothing; the deadline only records whether Cancel came too
    // late.
    const Deadline deadline([] {}, std::chrono::seconds(20));
    QVERIFY_THROWS_EXCEPTION(Cancelled, inet.OpenURL(server.url("/page")));
    QVERIFY2(!deadline.expired(), "the window waited for the configuration script");
    // Exactly one request, the one for the script: the page itself was never asked for.
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(server.requests().first().startsWith("GET /proxy.pac "));
}

QString tst_DesktopProxy::fetch(const QString &desktop, const QString &settings,
                                const QStringList &variables, const QString &url, TestHome &home)
{
    // Starts from the home's environment with every listed proxy variable removed, so only the
    // row's own variables take part.
    QProcessEnvironment environment = home.environment();
    for (const char *name : proxyVariables)
        environment.remove(QString::fromLatin1(name));
    const QString config = environment.value(u"XDG_CONFIG_HOME"_s);
    environment.insert(u"XDG_CURRENT_DESKTOP"_s, desktop);
    // GNOME reads its settings through the keyfile backend of GSettings and needs the session bus;
    // KDE needs only kioslaverc and the session flag.
    if (desktop == u"GNOME") {
        writeFile(config + u"/glib-2.0/settings/keyfile"_s, settings.toUtf8());
        environment.insert(u"GSETTINGS_BACKEND"_s, u"keyfile"_s);
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_busAddress);
    } else {
        writeFile(config + u"/kioslaverc"_s, settings.toUtf8());
        environment.insert(u"KDE_FULL_SESSION"_s, u"true"_s);
    }
    for (const QString &variable : variables)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));

    QProcess probe;
    probe.setProcessEnvironment(environment);
    // The probe's errors pass through to the test's own error output; only standard output is
    // compared.
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(QUIBBET_FETCH_PROBE), {url});
    // A probe that hangs is killed, and whatever it printed is still returned, which then fails
    // the comparison.
    if (!probe.waitForFinished(deadlineMs)) {
        probe.kill();
        probe.waitForFinished();
    }
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

QTEST_MAIN(tst_DesktopProxy)
#include "tst_desktop_proxy.moc"
