#include <QtTest>

class text_decoding : public QObject {
    Q_OBJECT
};

QTEST_MAIN(text_decoding)
#include "tst_text_decoding.moc"
