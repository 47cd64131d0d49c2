#pragma once
// Smooth scaling as the view and full screen use it. Shrinking an opaque
// picture to between a third and a sixty-fourth of its size averages the
// areas that fall into each target pixel (as Qt's smooth scaling does there,
// to within one level a channel), in sums of whole registers that cost a
// fraction of Qt's on one core; anything else is Qt's smooth scaling.
#include <QImage>

namespace platform {

QImage SmoothScaled(const QImage& picture, QSize size);

// The area average alone, for a picture shrunk in both directions (to no less
// than a 248th of its height; anything else is Qt's); simd false takes the
// plain path (for tests on any processor).
QImage AreaAverage(const QImage& picture, QSize size, bool simd = true);

}  // namespace platform
