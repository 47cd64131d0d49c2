#pragma once
// Where the window starts is what its last close stored (settings/); this is
// the rule that keeps that store meaningful.
#include <cstdint>

namespace main_window {

// n when n >= 1, else 1: a window pushed off the top or left edge is stored
// at 1, so that a stored 0 or less can keep meaning "centre it".
std::int32_t AtLeastOne(std::int32_t n);

}  // namespace main_window
