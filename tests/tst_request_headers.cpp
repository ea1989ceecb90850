#include "platform/transfer/request_headers.h"

#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

// A process of this test that prints the headers for the languages its environment names, as
// the program reads them when it starts.
constexpr char showHeaders[] = "QUIBBET_SHOW_REQUEST_HEADERS";

class tst_RequestHeaders : public QObject {
    Q_OBJECT

private slots:
    void asksForHtml();
    void weighsLanguages_data();
    void weighsLanguages();
    void readsTheDesktopsLanguages_data();
    void readsTheDesktopsLanguages();
    void makesCurlList();
};

void tst_RequestHeaders::asksForHtml()
{
    QCOMPARE(navigationHeaders(QLocale::c()),
             QList<QByteArray>{
                 "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"});
}

void tst_RequestHeaders::weighsLanguages_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QByteArray>("header");

    QTest::newRow("one language") << QStringList{u"fr"_s, u"fr-Latn-FR"_s, u"fr-FR"_s}
                                  << QByteArray("fr");
    QTest::newRow("language and region")
        << QStringList{u"de-DE"_s, u"de-Latn-DE"_s, u"de"_s} << QByteArray("de-DE,de;q=0.9");
    QTest::newRow("two languages")
        << QStringList{u"de-DE"_s, u"de-Latn-DE"_s, u"de"_s, u"fr"_s, u"fr-Latn-FR"_s, u"fr-FR"_s}
        << QByteArray("de-DE,de;q=0.9,fr;q=0.8");
    QTest::newRow("another region of a language kept")
        << QStringList{u"de"_s, u"de-AT"_s} << QByteArray("de,de-AT;q=0.9");
    QTest::newRow("script named by the user, in its short form")
        << QStringList{u"zh-TW"_s, u"zh-Hant-TW"_s, u"en"_s, u"en-Latn-US"_s, u"en-US"_s}
        << QByteArray("zh-TW,zh;q=0.9,en;q=0.8");
    QTest::newRow("the language after its region, when Qt adds none")
        << QStringList{u"fr-CA"_s, u"fr-Latn-CA"_s, u"en"_s}
        << QByteArray("fr-CA,fr;q=0.9,en;q=0.8");
    QTest::newRow("twelve languages, never below a tenth")
        << QStringList{u"a1"_s, u"a2"_s, u"a3"_s, u"a4"_s, u"a5"_s, u"a6"_s,
                       u"a7"_s, u"a8"_s, u"a9"_s, u"b1"_s, u"b2"_s, u"b3"_s}
        << QByteArray("a1,a2;q=0.9,a3;q=0.8,a4;q=0.7,a5;q=0.6,a6;q=0.5,a7;q=0.4,a8;q=0.3,"
                      "a9;q=0.2,b1;q=0.1,b2;q=0.1,b3;q=0.1");
    QTest::newRow("the same twice") << QStringList{u"en"_s, u"en"_s} << QByteArray("en");
    QTest::newRow("C locale") << QStringList{u"C"_s} << QByteArray();
    QTest::newRow("none") << QStringList{} << QByteArray();
    QTest::newRow("a line break left out")
        << QStringList{u"de\r\nX-Injected: 1"_s, u"en"_s} << QByteArray("en");
    QTest::newRow("letters beyond ASCII left out")
        << QStringList{u"\u00e9"_s, u"en"_s} << QByteArray("en");
    QTest::newRow("a tag over 35 letters left out")
        << QStringList{QString(36, u'a'), QString(35, u'b')} << QByteArray(35, 'b');
}

void tst_RequestHeaders::weighsLanguages()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(QByteArray, header);
    QCOMPARE(acceptLanguage(uiLanguages), header);
}

void tst_RequestHeaders::readsTheDesktopsLanguages_data()
{
    QTest::addColumn<QStringList>("environment");
    // Empty when no Accept-Language goes out.
    QTest::addColumn<QByteArray>("languages");

    QTest::newRow("LANG") << QStringList{u"LANG=de_DE.UTF-8"_s} << QByteArray("de-DE,de;q=0.9");
    QTest::newRow("LANGUAGE first, in its order")
        << QStringList{u"LANGUAGE=de_DE:fr"_s, u"LANG=en_US.UTF-8"_s}
        << QByteArray("de-DE,de;q=0.9,fr;q=0.8");
    QTest::newRow("LC_MESSAGES over LANG")
        << QStringList{u"LC_MESSAGES=pt_BR.UTF-8"_s, u"LANG=en_GB.UTF-8"_s}
        << QByteArray("pt-BR,pt;q=0.9");
    QTest::newRow("LC_ALL over LC_MESSAGES")
        << QStringList{u"LC_ALL=fr_CA.UTF-8"_s, u"LC_MESSAGES=pt_BR.UTF-8"_s}
        << QByteArray("fr-CA,fr;q=0.9");
    QTest::newRow("C") << QStringList{u"LC_ALL=C"_s} << QByteArray();
    QTest::newRow("C.UTF-8") << QStringList{u"LANG=C.UTF-8"_s} << QByteArray();
    QTest::newRow("POSIX") << QStringList{u"LANG=POSIX"_s} << QByteArray();
    QTest::newRow("no locale at all") << QStringList{} << QByteArray();
}

void tst_RequestHeaders::readsTheDesktopsLanguages()
{
    QFETCH(QStringList, environment);
    QFETCH(QByteArray, languages);

    QProcess child;
    QProcessEnvironment variables;
    variables.insert(QString::fromLatin1(showHeaders), u"1"_s);
    for (const QString &variable : environment)
        variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    child.setProcessEnvironment(variables);
    child.start(QCoreApplication::applicationFilePath());
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitCode(), 0);

    QList<QByteArray> expected{
        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"};
    if (!languages.isEmpty())
        expected.append("Accept-Language: " + languages);
    QCOMPARE(child.readAllStandardOutput().split('\n').first(expected.size()), expected);
}

void tst_RequestHeaders::makesCurlList()
{
    const QList<QByteArray> lines{"Accept: a", "Accept-Language: b"};
    const CurlHeaderList list = curlHeaderList(lines);
    QList<QByteArray> read;
    for (const curl_slist *item = list.get(); item; item = item->next)
        read.append(item->data);
    QCOMPARE(read, lines);
    QVERIFY(!curlHeaderList({}));
}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(showHeaders)) {
        for (const QByteArray &line : navigationHeaders(QLocale::system()))
            std::fputs((line + '\n').constData(), stdout);
        return 0;
    }
    tst_RequestHeaders test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_request_headers.moc"
