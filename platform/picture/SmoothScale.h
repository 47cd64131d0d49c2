#pragma once
// Smooth scaling as the view and full screen use it. Shrinking an opaque
// picture to anything down to a sixty-fourth of its size averages the areas
// that fall into each target pixel, to within one level of the exact average
// (ShallowShrink down to a third, AreaAverage beyond), in sums of whole
// registers that cost a fraction of Qt's on one core; anything else is Qt's
// smooth scaling. simd false takes the plain paths (for tests).
#include <QImage>

namespace platform {

QImage SmoothScaled(const QImage& picture, QSize size, bool simd = true);

// The area average alone, for a picture shrunk in both directions (to no less
// than a 248th of its height; anything else is Qt's); simd false takes the
// plain path (for tests on any processor).
QImage AreaAverage(const QImage& picture, QSize size, bool simd = true);

}  // namespace platform
