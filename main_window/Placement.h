#pragma once
// Where the window starts, from what its last close stored.
#include <cstdint>
#include <optional>

#include "settings/SettingsAccess.h"

namespace main_window {

// n when n >= 1, else 1: a window pushed off the top or left edge is stored
// at 1, so that a stored 0 or less can keep meaning "centre it".
std::int32_t AtLeastOne(std::int32_t n);

struct StartPlacement {
    bool centred = false;
    std::optional<int> left, top, width, height;
    bool maximised = false;
};

StartPlacement PlacementFrom(const settings::StoredPlacement& stored);

}  // namespace main_window
