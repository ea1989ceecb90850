#pragma once

#include "platform/message_box.h"

// Message boxes as Qt shows them, modal over the active window.
class QtMessageBox : public MessageBox {
protected:
    void show(const QString &prompt, const QString &title) override;
};
