#include <QtTest>

class curl_inet : public QObject {
    Q_OBJECT
};

QTEST_MAIN(curl_inet)
#include "tst_curl_inet.moc"
