#pragma once
// The window's closer look, apart from any widget: Ctrl+wheel and Ctrl++ or
// Ctrl+- step the picture's scale (fit, then the steps of
// platform/widgets/ZoomRules.h) about the pointer, Ctrl+0 gives it back to
// Scale. A zoomed picture larger than the view is panned by the scroll bars,
// as a cropped one is, their maxima its overflow counted as the preview
// counts it; the bars hold every position in range.
#include <optional>

#include "PreviewGeometry.h"

namespace main_window {

// The scale of the picture as Scale draws it, the image over the picture: 1
// for a picture that fits the view (the preview's rounding may drop its last
// row, which is no zoom), less for one shrunk.
double FittedScale(int pw, int ph, int vw, int vh);

// The scale after a step in or out from zoom (empty: as Scale has it, then
// fit with Scale checked, the picture's own size without). Empty when the
// step lands on what Scale shows: the zoom ends there.
std::optional<double> ZoomAfterStep(std::optional<double> zoom, bool in, double fit, bool scaleOn);

// The image control's size at scale, at least a pixel each way.
ImageSize ZoomedSize(int pw, int ph, double scale);

// A bar's maximum for a zoomed image length long in a view that long (bevel
// included): the overflow, 0 where the image fits.
int ZoomedOverflow(int length, int view);

// The bar's position once the scale goes from "from" to "to" about the view's
// point at, the image starting at start (its place in the view): the point
// of the picture under the pointer stays under it where the range allows.
int ZoomedPosition(int start, int at, double from, double to, int overflow);

}  // namespace main_window
