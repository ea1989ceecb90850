#pragma once

#include "gate.h"
#include "platform/base/failure.h"
#include "platform/curl/fetch_job.h"
#include "platform/wait/background_wait.h"

#include <QApplication>
#include <QByteArray>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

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

// A fetch that brings text once the gate opens.
class GatedJob : public StuckJob {
public:
    GatedJob(std::shared_ptr<Gate> gate, QString text)
        : StuckJob(std::move(gate))
        , m_text(std::move(text))
    {
    }
    QString run() override
    {
        StuckJob::run();
        return m_text;
    }

private:
    QString m_text;
};

// A fetch that fails with "refused" once the gate opens.
class FailingJob : public StuckJob {
public:
    using StuckJob::StuckJob;
    QString run() override
    {
        StuckJob::run();
        throw Failure(QStringLiteral("refused"));
    }
};

// A wait of the window's kind whose progress shows after delayMs.
inline std::shared_ptr<BackgroundWait> progressAfter(int delayMs = progressDelayMs)
{
    return std::make_shared<BackgroundWait>(delayMs);
}

// The progress dialog of the work being waited for, while it shows.
inline QProgressDialog *shownProgressDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QProgressDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Acts once, as the user would, when the progress dialog shows and ready(dialog) holds; user
// stops then.
inline void whenProgressShows(QTimer &user, std::function<void(QProgressDialog &)> act,
                              std::function<bool(const QProgressDialog &)> ready = nullptr)
{
    QObject::connect(&user, &QTimer::timeout,
                     [&user, act = std::move(act), ready = std::move(ready)] {
                         QProgressDialog *dialog = shownProgressDialog();
                         if (dialog && (!ready || ready(*dialog))) {
                             user.stop();
                             act(*dialog);
                         }
                     });
    user.start(10);
}

// The ways a user lets go of work that cannot end, as rows of a column "how".
inline void addWaysToLetGo()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel clicked") << "cancel";
    QTest::newRow("progress dialog closed") << "close dialog";
    QTest::newRow("application quits") << "quit";
}

inline void letGo(QProgressDialog &dialog, const QString &how)
{
    if (how == QLatin1String("cancel"))
        dialog.findChild<QPushButton *>()->click();
    else if (how == QLatin1String("close dialog"))
        dialog.close();
    else
        QCoreApplication::exit(0);
}

// After exit() every event loop returns at once until the application's own loop has run.
inline void settleAfterLettingGo(const QString &how)
{
    if (how == QLatin1String("quit")) {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
}

// Acts once, in the very moment the progress dialog shows, before the waiting loop takes any
// event: what the work does meanwhile, however quick, cannot come first.
class AsProgressShows : public QObject {
public:
    explicit AsProgressShows(std::function<void(QProgressDialog &)> act)
        : m_act(std::move(act))
    {
        qApp->installEventFilter(this);
    }
    ~AsProgressShows() override { qApp->removeEventFilter(this); }

    bool acted() const { return !m_act; }

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        auto *dialog = qobject_cast<QProgressDialog *>(target);
        if (dialog && event->type() == QEvent::Show && m_act)
            std::exchange(m_act, nullptr)(*dialog);
        return false;
    }

private:
    std::function<void(QProgressDialog &)> m_act;
};

// Counts the times that a progress dialog shows.
class ProgressShowCount : public QObject {
public:
    ProgressShowCount() { qApp->installEventFilter(this); }
    ~ProgressShowCount() override { qApp->removeEventFilter(this); }

    int shows = 0;

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog *>(target))
            ++shows;
        return false;
    }
};
