#pragma once
#include "platform/widgets/TScrollBar.h"

namespace main_window {

// The bars have no page size; a click on the track moves by these.
inline constexpr int kHorizontalPage = 64;
inline constexpr int kVerticalPage = 48;

// The position a scroll action asks for: page steps from the current position,
// every other action its own proposal.
int PageStepped(platform::TScrollCode code, int current, int proposed, int page);

// A picture pans only when it is cropped: not while it is scaled, nor when it fits.
bool CanPan(bool scaleOn, bool fits);

// The bar position that keeps the grabbed point under the mouse, along one
// axis: grabbed is where the button went down and mouse where it is now, both
// in the picture's own coordinates, and picture is the picture's offset in the
// view (minus the bar's position). The bar clamps what it is given.
int DragPosition(int grabbed, int picture, int mouse);

}  // namespace main_window
