#include "main_window/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint fittedTopLeft(const QRect &frame, const QRect &available)
{
    // Back from the right or bottom edge first; the top and left edges win over that.
    const int right = available.left() + available.width() - frame.width();
    const int bottom = available.top() + available.height() - frame.height();
    return {std::max(std::min(frame.left(), right), available.left()),
            std::max(std::min(frame.top(), bottom), available.top())};
}

void keepOnScreen(QWidget &window)
{
    const QRect placed = window.geometry();
    const QScreen *screen = QGuiApplication::screenAt(placed.topLeft());
    if (!screen)
        screen = window.screen();
    const QPoint fitted = fittedTopLeft(placed, screen->availableGeometry());
    // A moved window is placed by its frame, so that the window manager keeps its title bar in
    // view; one that fits keeps its client area exactly where it was put.
    if (fitted != placed.topLeft())
        window.move(fitted);
}
