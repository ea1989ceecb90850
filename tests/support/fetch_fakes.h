#pragma once

#include "gate.h"
#include "platform/fetch_job.h"

#include <QApplication>
#include <QByteArray>
#include <QProgressDialog>
#include <QTimer>

#include <functional>
#include <memory>

// A fetch stuck where no cancel reaches it, as in a name lookup with a DNS server that never
// answers or a read from a dead mount, until the gate opens. It may own a buffer, as a transfer
// owns its body.
class StuckJob : public FetchJob {
public:
    explicit StuckJob(std::shared_ptr<Gate> gate, std::shared_ptr<QByteArray> buffer = nullptr)
        : m_gate(std::move(gate))
        , m_buffer(std::move(buffer))
    {
    }
    QString run() override
    {
        m_gate->wait();
        return QStringLiteral("late");
    }
    void cancel() override {}
    qint64 bytesReceived() const override { return 0; }
    qint64 bytesExpected() const override { return 0; }

private:
    std::shared_ptr<Gate> m_gate;
    std::shared_ptr<QByteArray> m_buffer;
};

// The fetch's progress dialog while it shows.
inline QProgressDialog *shownProgressDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QProgressDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Acts once, as the user would, when the progress dialog shows; user stops then.
inline void whenProgressShows(QTimer &user, std::function<void(QProgressDialog &)> act)
{
    QObject::connect(&user, &QTimer::timeout, [&user, act = std::move(act)] {
        if (QProgressDialog *dialog = shownProgressDialog()) {
            user.stop();
            act(*dialog);
        }
    });
    user.start(10);
}
