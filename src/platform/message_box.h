#pragma once

#include "platform/base/application.h"

#include <QString>

// Modal message boxes with a single OK button.
class MessageBox {
public:
    virtual ~MessageBox() = default;

    // Returns when the user dismisses the box; with no title of its own the box shows the
    // application's title.
    void MsgBox(const QString &prompt, const QString &title = QString())
    {
        show(prompt, title.isEmpty() ? applicationTitle() : title);
    }

protected:
    virtual void show(const QString &prompt, const QString &title) = 0;
};
