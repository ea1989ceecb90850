#include "platform/wait/background_wait.h"

#include "platform/base/application.h"
#include "platform/base/failure.h"
#include "platform/wait/input_hold.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>

BackgroundWait::BackgroundWait(int delayMs)
    : m_delayMs(qMax(0, delayMs))
{
}

BackgroundWait::~BackgroundWait()
{
    closeDialog();
}

void BackgroundWait::waitUntil(QEventLoop &loop, const std::function<bool()> &finished,
                               const std::function<void(QProgressDialog &)> &describe)
{
    if (!m_dialog && m_delayMs > 0) {
        // Most work ends quickly. Until then the window keeps painting and holds the user's
        // input back for afterwards.
        bool slow = false;
        QTimer::singleShot(m_delayMs, &loop, [&slow, &loop] {
            slow = true;
            loop.quit();
        });
        if (!finished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (finished())
            return;
        // Not slow: the application is quitting, and the window does not wait for the work.
        if (!slow)
            throw Cancelled();
    }
    waitWithProgress(loop, finished, describe);
}

// The dialog is not modal: Qt would drop a close request for the window beneath it; the input
// hold keeps the window's commands from starting instead.
void BackgroundWait::waitWithProgress(QEventLoop &loop, const std::function<bool()> &finished,
                                      const std::function<void(QProgressDialog &)> &describe)
{
    if (!m_dialog) {
        m_dialog = new QProgressDialog(QString(), QStringLiteral("Cancel"), 0, 0,
                                       QApplication::activeWindow());
        m_dialog->setWindowTitle(applicationTitle());
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        m_dialog->setMinimumDuration(0);
    }
    QProgressDialog &dialog = *m_dialog;

    bool cancelled = false;
    {
        // Goes first, taking its connections along.
        QObject receiver;
        const auto cancel = [&cancelled, &loop] {
            cancelled = true;
            loop.quit();
        };
        QObject::connect(&dialog, &QProgressDialog::canceled, &receiver, cancel);
        QObject::connect(&dialog, &QDialog::rejected, &receiver, cancel);
        const InputHold hold(dialog);

        // A modest refresh rate: the figures are read when shown, never pushed as they change.
        QTimer refresh;
        QObject::connect(&refresh, &QTimer::timeout, &receiver,
                         [&dialog, &describe] { describe(dialog); });
        describe(dialog);
        dialog.show();
        refresh.start(150);
        if (!cancelled && !finished())
            loop.exec();
    }

    // Cancelled wins over a result that arrived meanwhile: the user asked for the old state.
    if (cancelled || !finished()) {
        closeDialog();
        throw Cancelled();
    }
    if (m_spans == 0)
        closeDialog();
}

void BackgroundWait::closeDialog()
{
    delete m_dialog.data();
}

BackgroundWait::CommandSpan::CommandSpan(BackgroundWait &wait)
    : m_wait(wait)
{
    ++m_wait.m_spans;
}

BackgroundWait::CommandSpan::~CommandSpan()
{
    if (--m_wait.m_spans == 0)
        m_wait.closeDialog();
}
