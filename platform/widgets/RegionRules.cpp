#include "RegionRules.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// Along one axis: the picture's pixel under the control's pixel at.
int PixelOnAxis(int at, int control, int picture, bool stretch) {
    std::int64_t p = at;
    // 64 bits: a 4K picture zoomed far has products past 32. A point left of
    // or above the control comes out at most 0, which the clamp makes 0.
    if (stretch && control > 0) p = std::int64_t(at) * picture / control;
    return int(std::clamp<std::int64_t>(p, 0, picture - 1));
}

// Along one axis: the control's pixels [from, to) that show the picture's [start, end).
std::pair<int, int> SpanOnAxis(int start, int end, int control, int picture, bool stretch) {
    if (!stretch || picture <= 0) return {start, end};
    const std::int64_t from = std::int64_t(start) * control / picture;
    const std::int64_t to = (std::int64_t(end) * control + picture - 1) / picture;
    return {int(from), int(std::max(to, from + 1))};
}

}  // namespace

QPoint PicturePixel(QPoint at, QSize control, QSize picture, bool stretch) {
    return {PixelOnAxis(at.x(), control.width(), picture.width(), stretch),
            PixelOnAxis(at.y(), control.height(), picture.height(), stretch)};
}

QRect RegionBetween(QPoint a, QPoint b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

QRect FrameOnControl(QRect region, QSize control, QSize picture, bool stretch) {
    if (region.isEmpty()) return {};
    const auto [left, right] =
        SpanOnAxis(region.left(), region.left() + region.width(), control.width(), picture.width(), stretch);
    const auto [top, bottom] =
        SpanOnAxis(region.top(), region.top() + region.height(), control.height(), picture.height(), stretch);
    return {left, top, right - left, bottom - top};
}

QRect RegionStepped(QRect region, int dx, int dy, QSize picture) {
    if (picture.isEmpty()) return {};
    if (region.isEmpty()) region = QRect(QPoint(0, 0), picture);
    const int width = std::clamp(region.width() + dx, 1, picture.width() - region.left());
    const int height = std::clamp(region.height() + dy, 1, picture.height() - region.top());
    return {region.left(), region.top(), width, height};
}

QString RegionSizeText(QRect region) {
    return QString::number(region.width()) + QStringLiteral(" \u00d7 ") + QString::number(region.height());
}

}  // namespace platform
