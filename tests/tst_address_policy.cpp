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

QTEST_GUILESS_MAIN(tst_AddressPolicy)
#include "tst_address_policy.moc"
