#pragma once
// What only the X window system can say of a window, asked directly: the
// toolkit answers these from its own wishes, not from what the window
// manager did.
#include <QMargins>
#include <QSize>
#include <optional>

class QWidget;

namespace platform {

// Whether the window system holds window maximised (_NET_WM_STATE): with no
// window manager nothing ever maximises it, whatever the toolkit asked.
// Empty when this is not X11.
std::optional<bool> WindowSystemMaximised(const QWidget* window);

// The frame the window manager says it draws now (_NET_FRAME_EXTENTS), asked
// of the server, not of the toolkit's copy, which lags a change of state (a
// window just restored from maximised would report the maximised frame).
// Empty when this is not X11 or the manager has not said.
std::optional<QMargins> FrameExtents(const QWidget* window);

// The frame the window manager will draw around window once it maps it, asked
// before mapping (_NET_REQUEST_FRAME_EXTENTS), so the first frame can already
// have its outer size. Waits a short while for the answer; empty when this is
// not X11, the manager does not offer the request, or it did not answer.
std::optional<QMargins> RequestFrameExtents(const QWidget* window);
// The same in two steps, so that the manager answers while the window is
// made: the request (false where there is none to send), then the wait.
bool SendFrameExtentsRequest(const QWidget* window);
std::optional<QMargins> AwaitFrameExtents(const QWidget* window);

// Whether a window manager runs on the display: the root's
// _NET_SUPPORTING_WM_CHECK names a window that exists, names itself there
// too and carries _NET_WM_NAME (a killed manager leaves the root's property).
// False when this is not X11.
bool WindowManagerRuns();
// An X11 display with no window manager: nothing there places, sizes,
// maximises or limits a window but the program itself. False when this is
// not X11 (another platform's windows are its own business).
bool NoWindowManager();

// The client size a ConfigureNotify of window carries, for a native event as
// the toolkit hands it on; empty for any other event.
std::optional<QSize> ConfiguredSize(const QWidget* window, const void* message);
// Whether a native event tells that the manager set or changed window's
// _NET_FRAME_EXTENTS: some (fluxbox) say the frame only after the window has
// mapped, when no move or resize follows to show it.
bool IsFrameExtentsChange(const QWidget* window, const void* message);
// Whether the window manager says it reports frames (_NET_FRAME_EXTENTS in
// _NET_SUPPORTED): then its word is waited for, not guessed from the window
// tree (fluxbox's frame has an X border the toolkit does not count).
bool ManagerReportsFrames();
// Whether a native event is the MapNotify of window: the manager has taken
// it in and shown it.
bool IsMapNotify(const QWidget* window, const void* message);

}  // namespace platform
