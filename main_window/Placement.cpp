/*
 * Raises a coordinate below 1 to 1: -8 gives 1.
 */
#include "Placement.h"

namespace main_window {

std::int32_t AtLeastOne(std::int32_t n) { return n >= 1 ? n : 1; }

}  // namespace main_window
