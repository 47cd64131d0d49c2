#pragma once
// Smooth scaling as the view and full screen use it. Shrinking an opaque
// picture to anything down to a sixty-fourth of its size averages the areas
// that fall into each target pixel, to within one level of the exact average
// (ShallowShrink down to a third, AreaAverage beyond), in sums of whole
// registers that cost a fraction of Qt's on one core; anything else is Qt's
// smooth scaling. simd false takes the plain paths (for tests).
#include <QImage>
#include <cstdint>
#include <functional>

namespace platform {

QImage SmoothScaled(const QImage& picture, QSize size, bool simd = true);

// The area average alone, for a picture shrunk in both directions (to no less
// than a 248th of its height; anything else is Qt's); simd false takes the
// plain path (for tests on any processor).
QImage AreaAverage(const QImage& picture, QSize size, bool simd = true);

// Whether SmoothScaled takes the area average for a picture of this size
// shrunk to size (neither the shallow shrink nor Qt's).
bool AreaAverageTakes(QSize picture, QSize size);

// The rows of a picture, handed over one by one in the order of y: feed(first,
// last, row) calls row(y, pixels) for each of rows [first, last), each pixel
// pixelBytes bytes, blue, green and red first.
using RowsFeed = std::function<void(int first, int last, const std::function<void(int y, const std::uint8_t* pixels)>& row)>;

// The same pixels as SmoothScaled's area average of the picture (of size
// picture) to size, bit for bit, made from rows as they come: no picture is
// held beyond a row's sums. Null when AreaAverageTakes says no or pixelBytes
// is not 3 or 4; feed's exceptions come through.
QImage AreaAverageOfRows(QSize picture, QSize size, int pixelBytes, const RowsFeed& feed, bool simd = true);

// SmoothScaled of the picture (of size picture) to size, bit for bit, from
// rows as they come, where SmoothScaled takes one of its own shrinks (the
// shallow one or the area average): SmoothScaledOfRowsTakes. Null otherwise.
bool SmoothScaledOfRowsTakes(QSize picture, QSize size);
QImage SmoothScaledOfRows(QSize picture, QSize size, int pixelBytes, const RowsFeed& feed, bool simd = true);

}  // namespace platform
