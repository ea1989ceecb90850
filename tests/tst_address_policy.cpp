#include "platform/base/failure.h"
#include "platform/transfer/address_policy.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Addresses whose hosts a resolver may know are let through as typed: the host check refuses
// only characters that no host name holds.
class tst_AddressPolicy : public QObject {
    Q_OBJECT

private slots:
    void letsHostThrough_data();
    void letsHostThrough();
    void writesHostInAscii_data();
    void writesHostInAscii();
    void refusesHostWithoutAsciiForm_data();
    void refusesHostWithoutAsciiForm();
    void describesHostInUnicode();
};

void tst_AddressPolicy::letsHostThrough_data()
{
    QTest::addColumn<QString>("url");

    QTest::newRow("IDN") << u"http://b\u00fccher.example/"_s;
    QTest::newRow("IDN in its ASCII form") << u"http://xn--bcher-kva.example/"_s;
    QTest::newRow("Chinese") << u"http://\u4e2d\u6587.example/"_s;
    QTest::newRow("zero width joiner") << u"http://a\u200db.example/"_s;
    QTest::newRow("ideographic full stop") << u"http://example\u3002com/"_s;
    QTest::newRow("underscore and hyphen") << u"http://my_host-1.example/"_s;
    QTest::newRow("trailing dot") << u"https://example.com./"_s;
    QTest::newRow("IPv4 and port") << u"http://127.0.0.1:8080/x"_s;
    QTest::newRow("IPv6 literal") << u"http://[::1]:8080/x"_s;
    QTest::newRow("IPv6 literal with a zone") << u"http://[fe80::1%25eth0]/"_s;
    QTest::newRow("user and password") << u"ftp://user:p%40ss:w@ftp.example/f"_s;
    QTest::newRow("no scheme") << u"localhost:8080/page"_s;
    QTest::newRow("controls after the host are encoded")
        << u"http://example.com/a"_s + QChar(0) + u"b?c\td"_s;
}

void tst_AddressPolicy::letsHostThrough()
{
    QFETCH(QString, url);
    try {
        QCOMPARE(checkedAddress(url), wireAddress(url));
    } catch (const Failure &failure) {
        QFAIL(qPrintable(failure.description()));
    }
}

// UTS #46 as browsers apply it, the same in every locale (the unit tests run without one too).
void tst_AddressPolicy::writesHostInAscii_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("IDN") << u"http://b\u00fccher.example/"_s
                         << QByteArray("http://xn--bcher-kva.example/");
    QTest::newRow("capitals beyond ASCII")
        << u"http://B\u00dcCHER.example/"_s << QByteArray("http://xn--bcher-kva.example/");
    QTest::newRow("sharp s kept, not made ss")
        << u"https://stra\u00dfe.de/"_s << QByteArray("https://xn--strae-oqa.de/");
    QTest::newRow("Chinese") << u"http://\u4e2d\u6587.example/"_s
                             << QByteArray("http://xn--fiq228c.example/");
    QTest::newRow("ideographic full stop")
        << u"http://example\u3002com/"_s << QByteArray("http://example.com/");
    QTest::newRow("full-width letters")
        << u"http://\uff45\uff58.com/"_s << QByteArray("http://ex.com/");
    QTest::newRow("user, password, port and path kept")
        << u"ftp://user:p%40ss@b\u00fccher.example:2121/\u00e9"_s
        << QByteArray("ftp://user:p%40ss@xn--bcher-kva.example:2121/%C3%A9");
    QTest::newRow("no scheme") << u"b\u00fccher.example/page"_s
                               << QByteArray("xn--bcher-kva.example/page");
    QTest::newRow("ASCII host as typed")
        << u"http://Example.COM/b\u00fccher"_s << QByteArray("http://Example.COM/b%C3%BCcher");
}

void tst_AddressPolicy::writesHostInAscii()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, wire);
    try {
        QCOMPARE(checkedAddress(url), wire);
    } catch (const Failure &failure) {
        QFAIL(qPrintable(failure.description()));
    }
}

void tst_AddressPolicy::refusesHostWithoutAsciiForm_data()
{
    QTest::addColumn<QString>("host");

    QTest::newRow("empty label") << u"b\u00fccher..example"_s;
    QTest::newRow("label over 63 letters") << QString(63, u'a') + u"\u00fc.example"_s;
}

void tst_AddressPolicy::refusesHostWithoutAsciiForm()
{
    QFETCH(QString, host);
    try {
        checkedAddress(u"http://"_s + host + u"/"_s);
        QFAIL("The address was let through");
    } catch (const Failure &failure) {
        QCOMPARE(
            failure.description(),
            u"The address is not a valid URL (the host name %1 has no ASCII form)"_s.arg(host));
    }
}

// Failures name a host as people write it, a redirect's included.
void tst_AddressPolicy::describesHostInUnicode()
{
    QCOMPARE(parseUrl("http://xn--bcher-kva.invalid/").host, u"b\u00fccher.invalid"_s);
    QCOMPARE(parseUrl("http://Example.COM/").host, u"Example.COM"_s);
}

QTEST_GUILESS_MAIN(tst_AddressPolicy)
#include "tst_address_policy.moc"
