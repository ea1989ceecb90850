/*
 * Runs a job on a new QThread while the calling thread spins a local event loop that skips user
 * input. It then joins the thread and rethrows whatever the job threw.
 */
#include "platform/off_gui_thread.h"

#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

void runOffGuiThread(const std::function<void()> &job, QObject *handOver)
{
    std::exception_ptr failure;
    const std::unique_ptr<QThread> thread(QThread::create([&job, &failure] {
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    // The connection is queued, so a job that ends before exec() starts still leaves its quit
    // waiting in the queue rather than losing it.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    if (handOver)
        handOver->moveToThread(thread.get());
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // A quitting application's loop returns at once; the job still ends before we go on.
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}
