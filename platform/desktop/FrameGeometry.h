#pragma once
// Window sizes as the user meets them are outer sizes: the frame that the
// window manager draws around the window is part of them. The toolkit sizes
// the inside (the client area); this is the one place that converts.
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QStringView>

namespace platform {

// The client size of a window whose outer size is outer; never negative.
QSize ClientFor(const QSize& outer, const QMargins& frame);
inline QSize OuterFor(const QSize& client, const QMargins& frame) { return client.grownBy(frame); }

// The client limits that hold the outer size between minOuter and maxOuter
// (a side of 0 in maxOuter: no limit on it).
struct ClientLimits {
    QSize minimum, maximum;
};
ClientLimits ClientLimitsFor(const QSize& minOuter, const QSize& maxOuter, const QMargins& frame);

// The client size the toolkit gives for a requested outer size under those limits.
QSize ClampClient(const QSize& requestedOuter, const ClientLimits& limits, const QMargins& frame);

// Whether less than half of the outer frame lies on the screens' available
// areas: a placement stored on a monitor that is gone, or at another scale.
bool MostlyOffScreen(const QRect& outer, const QList<QRect>& screens);

// Whether a window of the toolkit's platform of that name learns where it
// stands. A Wayland compositor keeps every window's place to itself: the
// toolkit there says 0,0, which is no place at all.
bool PlatformReportsPlace(QStringView platformName);
// The same for the platform the program runs on. Another answer can stand in
// for it (nullptr: the platform's own again); the one it replaces comes back.
using PlaceQuestion = bool (*)();
bool PlaceReported();
PlaceQuestion SetPlaceQuestion(PlaceQuestion question);

}  // namespace platform
