#pragma once
// Drawing a picture larger than its own size. Scaled whole, a screenshot at
// eight times its size would take gigabytes; only the part the screen shows
// is drawn, straight from the picture, each of its pixels a square from twice
// its size on (what a closer look is for), smoothed below that.
#include <QImage>
#include <QPainter>
#include <QRect>

namespace platform {

// Draws picture scaled to the rectangle at, only where it meets visible
// (both in the painter's coordinates).
void DrawEnlarged(QPainter& painter, const QImage& picture, const QRect& at, const QRect& visible);

// The frame of a region chosen over the picture, frame in the painter's
// coordinates, with the region's size ("640 × 360") inside its top-left corner.
void DrawRegionFrame(QPainter& painter, const QRect& frame, const QString& size);

}  // namespace platform
