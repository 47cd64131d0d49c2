#include "Placement.h"

namespace main_window {

std::int32_t AtLeastOne(std::int32_t n) { return n >= 1 ? n : 1; }

StartPlacement PlacementFrom(const settings::StoredPlacement& stored) {
    StartPlacement s;
    s.centred = stored.centred;
    s.left = stored.left;
    s.top = stored.top;
    s.width = stored.width;
    s.height = stored.height;
    s.maximised = stored.maximised;
    return s;
}

}  // namespace main_window
