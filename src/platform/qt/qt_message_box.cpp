#include "platform/qt/qt_message_box.h"

#include <QApplication>
#include <QMessageBox>

void QtMessageBox::show(const QString &prompt, const QString &title)
{
    QMessageBox box(QMessageBox::NoIcon, title, prompt, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}
