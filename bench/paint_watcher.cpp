/*
 * Watches a widget's paint events through an event filter and turns the first one after arm() into
 * a queued callback. waitForPaint and shownForm build on it: each runs a local event loop until
 * the widget has painted or a timeout passes.
 */
#include "paint_watcher.h"

#include "form_fixture.h"
#include "platform/curl/curl_inet.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

// Parenting to the widget ties the watcher's lifetime to it.
PaintWatcher::PaintWatcher(QWidget &widget, std::function<void()> painted)
    : QObject(&widget)
    , m_painted(std::move(painted))
{
    widget.installEventFilter(this);
}

bool PaintWatcher::eventFilter(QObject *, QEvent *event)
{
    if (m_armed && event->type() == QEvent::Paint) {
        // Disarmed at once, so later paints fire nothing until arm() is called again.
        m_armed = false;
        // Queued, so that it runs after the paint pass that this event belongs to.
        QMetaObject::invokeMethod(this, m_painted, Qt::QueuedConnection);
    }
    // Returning false lets the paint through; the watcher only observes.
    return false;
}

bool waitForPaint(QWidget &widget, int timeoutMs)
{
    QEventLoop loop;
    bool painted = false;
    auto *watcher = new PaintWatcher(widget, [&] {
        painted = true;
        loop.quit();
    });
    watcher->arm();
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Deleted here because the callback holds loop and painted by reference on this stack frame.
    delete watcher;
    return painted;
}

std::unique_ptr<FormFixture> shownForm(const QString &url)
{
    auto form = std::make_unique<FormFixture>(nullptr, [](std::shared_ptr<BackgroundWait> wait) {
        return std::make_unique<CurlInet>(TransferLimits{}, std::move(wait));
    });
    form->txtURLbox()->setText(url);
    form->window->show();
    // Null when the central widget did not paint within waitForPaint's default 60 s.
    if (!waitForPaint(*form->window->centralWidget()))
        return nullptr;
    return form;
}
