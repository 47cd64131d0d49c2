#pragma once
// One notch of a mouse wheel, in the eighths of a degree a wheel event counts:
// a notched wheel sends one a click, a smooth wheel or a touchpad parts of one
// at a time, so what a notch does waits until a whole one has come.
#include <QWheelEvent>

namespace platform {

inline constexpr int kWheelNotch = QWheelEvent::DefaultDeltasPerStep;

}  // namespace platform
