#include "platform/qt/qt_message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextDocument>

void QtMessageBox::show(const QString &prompt, const QString &title)
{
    QMessageBox box(QMessageBox::NoIcon, title, prompt, QMessageBox::Ok,
                    QApplication::activeWindow());
    // Window managers cut a long title to the box's width (openbox, mutter) or leave it out,
    // so a title of the caller's own, such as a failure's reason, shows under the prompt too;
    // as plain text, since the box would take markup in it for rich text and links.
    if (title != applicationTitle())
        box.setInformativeText(Qt::convertFromPlainText(title, Qt::WhiteSpaceNormal));
    box.exec();
}
