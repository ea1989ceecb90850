#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Where a window whose frame is `frame` goes so that it lies inside `available`: moved up and
// left just enough, never past the area's top or left edge, so that a window larger than the
// area keeps its top-left corner in view. A window that fits stays where it is.
QPoint fittedTopLeft(const QRect &frame, const QRect &available);

// Moves a top-level window that is not shown yet inside its screen's available area, keeping
// its size.
void keepOnScreen(QWidget &window);
