#include "platform/wait/input_hold.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

InputHold::InputHold(QWidget &progressDialog)
    : m_dialog(&progressDialog)
{
    qApp->installEventFilter(this);
}

InputHold::~InputHold()
{
    qApp->removeEventFilter(this);
}

bool InputHold::eventFilter(QObject *target, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    default:
        // Close requests are no input events; they are let through.
        if (!event->isInputEvent())
            return false;
    }
    return !reachesDialog(target);
}

bool InputHold::reachesDialog(QObject *target) const
{
    if (!m_dialog)
        return false;
    if (auto *window = qobject_cast<QWindow *>(target))
        return window == m_dialog->windowHandle();
    // A shortcut, such as the dialog's own Escape, belongs to the widget above it.
    for (QObject *owner = target; owner; owner = owner->parent())
        if (owner->isWidgetType())
            return static_cast<QWidget *>(owner)->window() == m_dialog;
    return false;
}
