#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>

// The top-level widgets that a test left behind once pending deletions have run: a dialog that
// was never closed, or a window that a fixture did not delete.
inline QStringList windowsLeftOver()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList left;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        left.append(QString::fromLatin1(widget->metaObject()->className()) + u' ' +
                    widget->objectName());
    return left;
}

// Every widget test's cleanup() runs this.
#define QUIBBET_VERIFY_NO_WINDOW_LEFT()                                                            \
    do {                                                                                           \
        const QStringList left = windowsLeftOver();                                                \
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));                     \
    } while (false)
