#pragma once
#include "platform/ui/TScrollBar.h"

namespace main_window {

// The bars have no page size; a click on the track moves by these.
inline constexpr int kHorizontalPage = 64;
inline constexpr int kVerticalPage = 48;

// The position a scroll action asks for: page steps from the current position,
// every other action its own proposal.
int PageStepped(platform::TScrollCode code, int current, int proposed, int page);

}  // namespace main_window
