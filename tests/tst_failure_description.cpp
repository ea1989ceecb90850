#include "platform/transfer/failure_description.h"

#include <QTest>

class tst_FailureDescription : public QObject {
    Q_OBJECT
};

QTEST_GUILESS_MAIN(tst_FailureDescription)
#include "tst_failure_description.moc"
