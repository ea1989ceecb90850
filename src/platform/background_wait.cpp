#include "platform/background_wait.h"

#include "platform/base/application.h"
#include "platform/base/failure.h"
#include "platform/input_hold.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

namespace {

// Shows a progress dialog until the loop quits: the work ended, the user cancelled, or the
// application is quitting. The dialog is not modal: Qt would drop a close request for the
// window beneath it; the input hold keeps the window's commands from starting instead.
void waitWithProgress(QEventLoop &loop, const std::function<void(QProgressDialog &)> &showProgress)
{
    QProgressDialog dialog(QString(), QStringLiteral("Cancel"), 0, 0, QApplication::activeWindow());
    dialog.setWindowTitle(applicationTitle());
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setMinimumDuration(0);
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    QObject::connect(&dialog, &QDialog::rejected, &loop, &QEventLoop::quit);
    const InputHold hold(dialog);

    // A modest refresh rate: the figures are read when shown, never pushed as they change.
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &dialog,
                     [&dialog, &showProgress] { showProgress(dialog); });
    showProgress(dialog);
    dialog.show();
    refresh.start(150);
    loop.exec();
}

} // namespace

void waitForBackground(QEventLoop &loop, int progressDelayMs, const std::function<bool()> &finished,
                       const std::function<void(QProgressDialog &)> &showProgress)
{
    // Most work ends quickly. Until then the window keeps painting and holds the user's input
    // back for afterwards; slower work gets a progress dialog, which also lets through a close
    // request held back meanwhile.
    bool slow = false;
    QTimer::singleShot(qMax(0, progressDelayMs), &loop, [&slow, &loop] {
        slow = true;
        loop.quit();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished() && slow)
        waitWithProgress(loop, showProgress);

    // Cancelled, or the application is quitting: the window does not wait for the work.
    if (!finished())
        throw Cancelled();
}
