#pragma once
// The smooth shrink of an opaque picture to between its size and a third of
// it in each direction, as a maximised window's preview asks: each target
// pixel averages the areas of the (at most four by four) source pixels it
// covers, from weights worked out once a size, in two passes of 16-bit
// fixed point. Every channel is within 0.55 of a level of the exact area
// average (the weights' rounding adds at most a twentieth to the final
// half level), so within one level of the exact average rounded.
#include <QImage>

#include "SmoothScale.h"

namespace platform {

// Whether size is a shrink of picture's size by no more than three in both
// directions: what ShallowShrink does.
bool ShallowShrinkFits(QSize from, QSize to);

// The shrink of an RGB32 picture to size (ShallowShrinkFits); simd false
// takes the plain path, which gives the same pixels bit for bit (for tests
// on any processor). Anything else is a null picture.
QImage ShallowShrink(const QImage& picture, QSize size, bool simd = true);

// The same pixels as ShallowShrink of the picture (of size picture) to size,
// bit for bit, made from rows as they come (pixelBytes 3 or 4, as
// AreaAverageOfRows takes them): each band holds four rows, never the
// picture. Null when ShallowShrinkFits says no; feed's exceptions come through.
QImage ShallowShrinkOfRows(QSize picture, QSize size, int pixelBytes, const RowsFeed& feed, bool simd = true);

// Whether this processor takes the vector path (AVX2) when asked to.
bool ShallowShrinkHasVectors();

}  // namespace platform
