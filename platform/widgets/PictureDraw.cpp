/*
 * Paints the visible part of a scaled picture, and the outline and size label of a region over it,
 * on a painter the caller has set up.
 */
#include "PictureDraw.h"

#include <cmath>

namespace platform {

// Works back from the visible pixels to whole source pixels, rounding outward. A picture 100 wide
// drawn 800 wide at 0 has sx 8; with 10 to 29 visible, left is 1 and right is 4, so three source
// pixels land on 8 to 31.
void DrawEnlarged(QPainter& painter, const QImage& picture, const QRect& at, const QRect& visible) {
    const QRect shown = at & visible;
    if (shown.isEmpty() || picture.isNull() || at.isEmpty()) return;
    const double sx = double(at.width()) / picture.width(), sy = double(at.height()) / picture.height();
    // The whole picture pixels under the part shown, and where they land.
    const int left = int(std::floor((shown.left() - at.left()) / sx));
    const int top = int(std::floor((shown.top() - at.top()) / sy));
    // QRect::right() is the last pixel inside, hence the + 1 for an end that is one past.
    const int right = std::min(picture.width(), int(std::ceil((shown.right() + 1 - at.left()) / sx)));
    const int bottom = std::min(picture.height(), int(std::ceil((shown.bottom() + 1 - at.top()) / sy)));
    const QRect source(left, top, right - left, bottom - top);
    const QRectF target(at.left() + left * sx, at.top() + top * sy, source.width() * sx, source.height() * sy);
    painter.save();
    // The outward rounding reaches beyond the part shown; the clip cuts that off and keeps any
    // clip already set.
    painter.setClipRect(shown, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, sx < 2 || sy < 2);
    painter.drawImage(target, picture, QRectF(source));
    painter.restore();
}

void DrawRegionFrame(QPainter& p, const QRect& frame, const QString& size) {
    if (frame.isEmpty()) return;
    // Two tones, so the frame shows over a dark night and a white sky alike.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));
    // A one-pixel pen draws one pixel past the rectangle's width and height, so it is shrunk to
    // stay inside the frame.
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(QPen(Qt::white, 1, Qt::DashLine));
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    const QRect box = p.fontMetrics().boundingRect(size).adjusted(-4, -2, 4, 2);
    const QRect at(frame.topLeft() + QPoint(2, 2), box.size());
    p.fillRect(at, QColor(0, 0, 0, 170));
    p.setPen(Qt::white);
    p.drawText(at, Qt::AlignCenter, size);
}

}  // namespace platform
