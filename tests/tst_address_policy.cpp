#include "failure_of.h"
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
    void refusesHost_data();
    void refusesHost();
    void refusesHostWithoutAsciiForm_data();
    void refusesHostWithoutAsciiForm();
    void describesHostInUnicode();
};

void tst_AddressPolicy::letsHostThrough_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("IDN in its ASCII form")
        << u"http://xn--bcher-kva.example/"_s << QByteArray("http://xn--bcher-kva.example/");
    QTest::newRow("zero width joiner")
        << u"http://a\u200db.example/"_s << QByteArray("http://xn--ab-m1t.example/");
    QTest::newRow("underscore and hyphen")
        << u"http://my_host-1.example/"_s << QByteArray("http://my_host-1.example/");
    QTest::newRow("trailing dot") << u"https://example.com./"_s
                                  << QByteArray("https://example.com./");
    QTest::newRow("IPv4 and port")
        << u"http://127.0.0.1:8080/x"_s << QByteArray("http://127.0.0.1:8080/x");
    QTest::newRow("IPv6 literal") << u"http://[::1]:8080/x"_s << QByteArray("http://[::1]:8080/x");
    QTest::newRow("IPv6 literal with a zone")
        << u"http://[fe80::1%25eth0]/"_s << QByteArray("http://[fe80::1%25eth0]/");
    QTest::newRow("user and password") << u"ftp://user:p%40ss:w@ftp.example/f"_s
                                       << QByteArray("ftp://user:p%40ss:w@ftp.example/f");
    QTest::newRow("no scheme") << u"localhost:8080/page"_s << QByteArray("localhost:8080/page");
    QTest::newRow("controls after the host are encoded")
        << u"http://example.com/a"_s + QChar(0) + u"b?c\td"_s
        << QByteArray("http://example.com/a%00b?c%09d");
    // A host beyond ASCII: UTS #46 as browsers apply it, the same in every locale (the unit
    // tests run without one too).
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

void tst_AddressPolicy::letsHostThrough()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, wire);
    try {
        QCOMPARE(checkedAddress(url), wire);
    } catch (const Failure &failure) {
        QFAIL(qPrintable(failure.description()));
    }
}

// Such a host never reaches the resolver or the server: libcurl reads an address only up to a
// NUL, and would send the rest of a host as it is.
void tst_AddressPolicy::refusesHost_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("description");

    const auto in = [](const QString &before, QChar c, const QString &after) {
        return before + c + after;
    };
    const QString bad = u"The address is not a valid URL (the host name holds %1, which no host "
                        "name may hold)"_s;
    const QString control = u"The address is not a valid URL (it holds the control character %1)"_s;

    QTest::newRow("NUL after the port")
        << in(u"http://127.0.0.1:8080"_s, QChar(0), u".evil.example/lf"_s)
        << control.arg(u"U+0000"_s);
    QTest::newRow("NUL in the host")
        << in(u"http://127.0.0.1"_s, QChar(0), u".evil.example:8080/lf"_s) << bad.arg(u"U+0000"_s);
    QTest::newRow("NUL in the user name")
        << in(u"http://user"_s, QChar(0), u"@127.0.0.1:8080/lf"_s) << control.arg(u"U+0000"_s);
    QTest::newRow("NUL, no scheme")
        << in(u"127.0.0.1"_s, QChar(0), u".evil:8080/lf"_s) << bad.arg(u"U+0000"_s);
    QTest::newRow("tab") << in(u"http://127.0.0.1"_s, u'	', u".evil:8080/"_s)
                         << bad.arg(u"U+0009"_s);
    QTest::newRow("start of heading")
        << in(u"http://127.0.0.1"_s, QChar(1), u".evil:8080/"_s) << bad.arg(u"U+0001"_s);
    QTest::newRow("delete") << in(u"http://127.0.0.1"_s, QChar(0x7f), u".evil:8080/"_s)
                            << bad.arg(u"U+007F"_s);
    QTest::newRow("next line, a C1 control")
        << in(u"http://127.0.0.1"_s, QChar(0x85), u".evil:8080/"_s) << bad.arg(u"U+0085"_s);
    QTest::newRow("space") << u"http://exa mple.com/"_s << bad.arg(u"U+0020"_s);
    QTest::newRow("no-break space")
        << in(u"http://127.0.0.1"_s, QChar(0xa0), u":8080/"_s) << bad.arg(u"U+00A0"_s);
    QTest::newRow("ideographic space")
        << in(u"http://127.0.0.1"_s, QChar(0x3000), u":8080/"_s) << bad.arg(u"U+3000"_s);
    QTest::newRow("zero width space")
        << in(u"http://127.0.0.1"_s, QChar(0x200b), u":8080/"_s) << bad.arg(u"U+200B"_s);
    QTest::newRow("right-to-left override")
        << in(u"http://ex"_s, QChar(0x202e), u"elpmaxe.invalid/"_s) << bad.arg(u"U+202E"_s);
    QTest::newRow("line separator")
        << in(u"http://ex"_s, QChar(0x2028), u"ample.invalid/"_s) << bad.arg(u"U+2028"_s);
    QTest::newRow("private use") << in(u"http://ex"_s, QChar(0xe000), u"ample.invalid/"_s)
                                 << bad.arg(u"U+E000"_s);
    QTest::newRow("noncharacter") << in(u"http://ex"_s, QChar(0xfdd0), u"ample.invalid/"_s)
                                  << bad.arg(u"U+FDD0"_s);
    QTest::newRow("lone surrogate")
        << in(u"http://ex"_s, QChar(0xd800), u"ample.invalid/"_s) << bad.arg(u"U+D800"_s);
    QTest::newRow("tilde") << u"http://ex~ample.invalid/"_s << bad.arg(u"\"~\" (U+007E)"_s);
    QTest::newRow("asterisk") << u"http://*.invalid/"_s << bad.arg(u"\"*\" (U+002A)"_s);
    QTest::newRow("percent escape")
        << u"http://127.0.0.1%00.evil:8080/"_s << bad.arg(u"\"%\" (U+0025)"_s);
    QTest::newRow("backslash") << u"http://127.0.0.1\\.evil:8080/"_s
                               << bad.arg(u"\"\\\" (U+005C)"_s);
    QTest::newRow("letter beyond ASCII in an address literal")
        << u"http://[::1\u00e9]:8080/"_s << bad.arg(u"\"\u00e9\" (U+00E9)"_s);
}

void tst_AddressPolicy::refusesHost()
{
    QFETCH(QString, url);
    QFETCH(QString, description);
    QCOMPARE(failureOf([&] { checkedAddress(url); }), description);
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
    QCOMPARE(failureOf([&] { checkedAddress(u"http://"_s + host + u"/"_s); }),
             u"The address is not a valid URL (the host name %1 has no ASCII form)"_s.arg(host));
}

// Failures name a host as people write it, a redirect's included.
void tst_AddressPolicy::describesHostInUnicode()
{
    QCOMPARE(parseUrl("http://xn--bcher-kva.invalid/").host, u"b\u00fccher.invalid"_s);
    QCOMPARE(parseUrl("http://Example.COM/").host, u"Example.COM"_s);
}

QTEST_GUILESS_MAIN(tst_AddressPolicy)
#include "tst_address_policy.moc"
