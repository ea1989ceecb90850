#include "failure_of.h"
#include "platform/base/failure.h"
#include "platform/transfer/desktop_proxy.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// How the desktop's answer becomes libcurl's proxy, and when the environment decides instead.
class tst_ProxyChoice : public QObject {
    Q_OBJECT

private slots:
    void takesFirstUsableProxy_data();
    void takesFirstUsableProxy();
    void refusesAnswerWithoutProxy_data();
    void refusesAnswerWithoutProxy();
    void asksWithoutSecrets_data();
    void asksWithoutSecrets();
    void environmentDecides_data();
    void environmentDecides();
};

void tst_ProxyChoice::takesFirstUsableProxy_data()
{
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<QByteArray>("proxy");

    QTest::newRow("direct") << QStringList{u"direct://"_s} << QByteArray("");
    QTest::newRow("HTTP") << QStringList{u"http://proxy.example:3128"_s}
                          << QByteArray("http://proxy.example:3128");
    QTest::newRow("HTTP with a password") << QStringList{u"http://alice:s%40cret@proxy:3128"_s}
                                          << QByteArray("http://alice:s%40cret@proxy:3128");
    QTest::newRow("HTTPS") << QStringList{u"https://proxy:443"_s}
                           << QByteArray("https://proxy:443");
    QTest::newRow("SOCKS, as GNOME gives it")
        << QStringList{u"socks://proxy:1080"_s} << QByteArray("socks5h://proxy:1080");
    QTest::newRow("SOCKS, as libproxy gives it")
        << QStringList{u"socks5://proxy:1080"_s, u"socks4a://proxy:1080"_s,
                       u"socks4://proxy:1080"_s}
        << QByteArray("socks5h://proxy:1080");
    QTest::newRow("SOCKS 4") << QStringList{u"socks4://proxy:1080"_s}
                             << QByteArray("socks4://proxy:1080");
    QTest::newRow("FTP addresses' proxy, an HTTP proxy")
        << QStringList{u"ftp://proxy:8021"_s} << QByteArray("http://proxy:8021");
    QTest::newRow("a script's list, the first")
        << QStringList{u"http://first:1"_s, u"http://second:2"_s, u"direct://"_s}
        << QByteArray("http://first:1");
    QTest::newRow("an unknown kind passed over")
        << QStringList{u"quic://proxy:443"_s, u"direct://"_s} << QByteArray("");
}

void tst_ProxyChoice::takesFirstUsableProxy()
{
    QFETCH(QStringList, answer);
    QFETCH(QByteArray, proxy);
    try {
        QCOMPARE(curlProxy(answer), proxy);
    } catch (const Failure &failure) {
        QFAIL(qPrintable(failure.description()));
    }
}

void tst_ProxyChoice::refusesAnswerWithoutProxy_data()
{
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<QString>("description");

    const QString none = u"The desktop's proxy settings give no proxy that can be used (%1)"_s;
    // GNOME's resolver answers so when its PAC runner cannot be started.
    QTest::newRow("no PAC runner") << QStringList{u"use-proxy:"_s} << none.arg(u"use-proxy"_s);
    QTest::newRow("unknown kinds, a password")
        << QStringList{u"quic://alice:secret@proxy:443"_s, u"alice:secret@proxy"_s}
        << none.arg(u"quic, unknown"_s);
    QTest::newRow("empty answer") << QStringList{} << none.arg(u"none"_s);
}

void tst_ProxyChoice::refusesAnswerWithoutProxy()
{
    QFETCH(QStringList, answer);
    QFETCH(QString, description);
    QCOMPARE(failureOf([&] { curlProxy(answer); }), description);
}

void tst_ProxyChoice::asksWithoutSecrets_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("asked");

    QTest::newRow("http, path and query kept")
        << QByteArray("http://user:pw@host.example:81/a/b?c=d#part")
        << QByteArray("http://host.example:81/a/b?c=d");
    QTest::newRow("https, path and query left out")
        << QByteArray("https://user:pw@host.example/a/b?c=d")
        << QByteArray("https://host.example/");
    QTest::newRow("ftp") << QByteArray("ftp://user:pw@ftp.example/file.txt")
                         << QByteArray("ftp://ftp.example/file.txt");
    QTest::newRow("a stray %, path and query left out")
        << QByteArray("http://host.example/a%41?r=100%") << QByteArray("http://host.example/");
    QTest::newRow("no scheme") << QByteArray("host.example/page")
                               << QByteArray("http://host.example/page");
    QTest::newRow("a host in its ASCII form") << QByteArray("http://xn--bcher-kva.example/")
                                              << QByteArray("http://xn--bcher-kva.example/");
}

void tst_ProxyChoice::asksWithoutSecrets()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, asked);
    QCOMPARE(resolverAddress(address), asked);
}

void tst_ProxyChoice::environmentDecides_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("decides");

    for (const char *name : curlProxyVariables)
        QTest::newRow(name) << QByteArray(name) << QByteArray("http://proxy:3128") << true;
    // libcurl never reads it: a web server's CGI scripts may set it from a request's header.
    QTest::newRow("HTTP_PROXY") << QByteArray("HTTP_PROXY") << QByteArray("http://proxy:3128")
                                << false;
    QTest::newRow("empty http_proxy") << QByteArray("http_proxy") << QByteArray() << false;
    QTest::newRow("no_proxy alone") << QByteArray("no_proxy") << QByteArray("*") << false;
}

void tst_ProxyChoice::environmentDecides()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(bool, decides);

    for (const char *name : curlProxyVariables)
        qunsetenv(name);
    qputenv(variable.constData(), value);
    const bool set = proxyVariablesSet();
    qunsetenv(variable.constData());
    QCOMPARE(set, decides);
    QVERIFY(!proxyVariablesSet());
}

QTEST_GUILESS_MAIN(tst_ProxyChoice)
#include "tst_proxy_choice.moc"
