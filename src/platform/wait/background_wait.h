#pragma once

#include "platform/wait/detached_task.h"

#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>

#include <functional>

class QProgressDialog;

// How long work may run before the window shows its progress: quick work shows nothing.
constexpr int progressDelayMs = 500;

// How the window waits for work on a thread of its own. At first it keeps painting and holds
// the user's input back for afterwards; once the delay has passed, a progress dialog with Cancel
// shows what describe writes in it, and only the dialog takes input while a close request still
// goes through. Modality, not freezing, keeps a second command from starting.
//
// The waits of one command share their dialog: a Retrieve whose transfer showed progress goes
// on in the same dialog, at once and with Cancel throughout, while the document is prepared.
class BackgroundWait {
public:
    // With no delay the progress shows at once.
    explicit BackgroundWait(int delayMs = progressDelayMs);
    ~BackgroundWait();
    BackgroundWait(const BackgroundWait &) = delete;
    BackgroundWait &operator=(const BackgroundWait &) = delete;

    // The job's result once it has run. Raises Cancelled when the user cancels or the
    // application quits first: the window goes on without the job, whose thread ends on its own.
    template <typename Job>
    typename DetachedTask<Job>::Result
    waitFor(DetachedTask<Job> &task, const std::function<void(QProgressDialog &)> &describe)
    {
        QEventLoop loop;
        task.wakeWhenFinished(&loop);
        const auto stopWaking = qScopeGuard([&task] { task.wakeWhenFinished(nullptr); });
        waitUntil(
            loop, [&task] { return task.finished(); }, describe);
        try {
            return task.takeResult();
        } catch (...) {
            // A failure ends the command's waiting: its message must not show beside progress.
            closeDialog();
            throw;
        }
    }

    // While one lives, a progress dialog stays open from one wait to the next; it closes when
    // the last one goes.
    class CommandSpan {
    public:
        explicit CommandSpan(BackgroundWait &wait);
        ~CommandSpan();
        CommandSpan(const CommandSpan &) = delete;
        CommandSpan &operator=(const CommandSpan &) = delete;

    private:
        BackgroundWait &m_wait;
    };

private:
    void waitUntil(QEventLoop &loop, const std::function<bool()> &finished,
                   const std::function<void(QProgressDialog &)> &describe);
    void waitWithProgress(QEventLoop &loop, const std::function<bool()> &finished,
                          const std::function<void(QProgressDialog &)> &describe);
    void closeDialog();

    int m_delayMs;
    int m_spans = 0;
    // Owned here; a window that goes first takes it along.
    QPointer<QProgressDialog> m_dialog;
};
