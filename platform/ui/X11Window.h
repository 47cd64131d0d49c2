#pragma once
// What only the X window system can say of a window, asked directly: the
// toolkit answers these from its own wishes, not from what the window
// manager did.
#include <optional>

class QWidget;

namespace platform {

// Whether the window system holds window maximised (_NET_WM_STATE): with no
// window manager nothing ever maximises it, whatever the toolkit asked.
// Empty when this is not X11.
std::optional<bool> WindowSystemMaximised(const QWidget* window);

}  // namespace platform
