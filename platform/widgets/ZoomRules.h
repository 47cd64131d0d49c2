#pragma once
// The arithmetic of looking closer, apart from any widget: the steps a zoom
// takes, the point that stays put while it does, and how far a picture
// larger than its view may be moved. Scales are the drawn size over the
// picture's own (1 is its own size); places are in the view's pixels.
#include <array>

namespace platform {

// The steps past fitting: from a quarter to eight times the own size.
inline constexpr std::array<double, 10> kZoomSteps{0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0};
inline constexpr double kLargestZoom = kZoomSteps.back();

// The step after scale, zooming in or out. The fitted scale fit is the first
// step; after it come those of kZoomSteps larger than it. Where there is no
// further step, scale itself.
double ZoomStep(double scale, double fit, bool in);

// Along one axis: where the picture starts (its left or top edge in the
// view) once its scale goes from "from" to "to", so that the picture's point
// at the view's point "at" stays there.
double StartAfterZoom(double start, double at, double from, double to);

// Along one axis: where a picture "length" long as drawn starts in a view
// "view" long when it is asked to start at "start": centred when it is no
// longer than the view, otherwise moved no further than its edges go, so it
// always covers the view.
double HeldStart(double start, double length, double view);

// The scale as the user reads it: "200%", "47%".
int ZoomPercent(double scale);

}  // namespace platform
