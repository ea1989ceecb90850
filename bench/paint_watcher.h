#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

struct FormFixture;

class QWidget;

// Reports the end of the first paint pass that reaches a widget after arm(): the callback
// runs once the whole pass (children included) has been painted and flushed.
class PaintWatcher : public QObject {
public:
    PaintWatcher(QWidget &widget, std::function<void()> painted);
    void arm() { m_armed = true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_painted;
    bool m_armed = false;
};

// Runs the event loop until the widget has been painted once; false after timeoutMs.
bool waitForPaint(QWidget &widget, int timeoutMs = 60000);

// Our window with the real transfer and the URL typed in, shown and painted once; null when it
// never painted.
std::unique_ptr<FormFixture> shownForm(const QString &url);
