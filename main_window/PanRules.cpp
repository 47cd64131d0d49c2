#include "PanRules.h"

namespace main_window {

int PageStepped(platform::TScrollCode code, int current, int proposed, int page) {
    if (code == platform::TScrollCode::PageUp) return current - page;
    if (code == platform::TScrollCode::PageDown) return current + page;
    return proposed;
}

bool CanPan(bool scaleOn, bool fits) { return !scaleOn && !fits; }

// The mouse stands at picture + mouse in the view. The grabbed point comes
// under it when the picture's offset is picture + mouse - grabbed, and the
// bar's position is the offset's opposite.
int DragPosition(int grabbed, int picture, int mouse) { return grabbed - picture - mouse; }

}  // namespace main_window
