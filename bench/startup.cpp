/*
 * Measures startup until the first paint has finished, for Quibbet's Program and for a bare main
 * window with the same geometry and background stylesheet. Each prints the milliseconds since the
 * given start and the steady clock's nanoseconds at that moment.
 */
#include "startup.h"

#include "main_window/program.h"
#include "paint_watcher.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>

namespace {

int reportFirstPaint(QWidget &painted, std::chrono::steady_clock::time_point start)
{
    // Returns 1 when no paint came within waitForPaint's default 60 s.
    if (!waitForPaint(painted))
        return 1;
    const auto now = std::chrono::steady_clock::now();
    std::printf(
        "ms=%.3f\nat_ns=%lld\n", std::chrono::duration<double, std::milli>(now - start).count(),
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count()));
    return 0;
}

} // namespace

int timeOurStartup(int &argc, char **argv, std::chrono::steady_clock::time_point start)
{
    // Program builds the application, the window and its services and shows the window, so the
    // wait starts as soon as construction returns.
    Program quibbet(argc, argv);
    return reportFirstPaint(*quibbet.window().centralWidget(), start);
}

int timeBareStartup(int &argc, char **argv, std::chrono::steady_clock::time_point start)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *central = new QWidget;
    // The object name lets the #centralwidget selector style this widget alone, not its children.
    central->setObjectName(QStringLiteral("centralwidget"));
    central->setStyleSheet(QStringLiteral("#centralwidget {"
                                          "  background-color: rgb(192, 192, 192);"
                                          "  background-image: url(:/background.jpg);"
                                          "  background-repeat: no-repeat;"
                                          "  background-position: top left;"
                                          "  background-origin: border;"
                                          "}"));
    window.setCentralWidget(central);
    // Matches the main window's placement, so both draw the same area.
    window.setGeometry(73, 120, 806, 758);
    window.show();
    return reportFirstPaint(*central, start);
}
