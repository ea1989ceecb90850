#include <QtTest>

class assets : public QObject {
    Q_OBJECT
};

QTEST_MAIN(assets)
#include "tst_assets.moc"
