#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// While the window waits with a progress dialog, the user's input reaches only the dialog, so that
// no other command starts; a close request still goes through and ends the program.
class InputHold : public QObject {
public:
    // Holds input from now until this goes away.
    explicit InputHold(QWidget &progressDialog);
    ~InputHold() override;

protected:
    bool eventFilter(QObject *target, QEvent *event) override;

private:
    bool reachesDialog(QObject *target) const;

    QPointer<QWidget> m_dialog;
};
