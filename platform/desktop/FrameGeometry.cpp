#include "FrameGeometry.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace platform {

QSize ClientFor(const QSize& outer, const QMargins& frame) {
    return {std::max(0, outer.width() - frame.left() - frame.right()),
            std::max(0, outer.height() - frame.top() - frame.bottom())};
}

ClientLimits ClientLimitsFor(const QSize& minOuter, const QSize& maxOuter, const QMargins& frame) {
    const QSize minimum = ClientFor(minOuter, frame);
    const QSize maximum = ClientFor(maxOuter, frame);
    // The test is on maxOuter, not on the converted size: an outer 0 also converts to 0, which
    // would pin the client to nothing instead of leaving it unlimited.
    return {minimum, {maxOuter.width() > 0 ? maximum.width() : QWIDGETSIZE_MAX,
                      maxOuter.height() > 0 ? maximum.height() : QWIDGETSIZE_MAX}};
}

QSize ClampClient(const QSize& requestedOuter, const ClientLimits& limits, const QMargins& frame) {
    const QSize client = ClientFor(requestedOuter, frame);
    // As the toolkit applies them: the minimum wins over a smaller maximum.
    return {std::max(limits.minimum.width(), std::min(limits.maximum.width(), client.width())),
            std::max(limits.minimum.height(), std::min(limits.maximum.height(), client.height()))};
}

bool MostlyOffScreen(const QRect& outer, const QList<QRect>& screens) {
    const std::int64_t whole = std::int64_t(outer.width()) * outer.height();
    if (whole <= 0) return false;
    std::int64_t shown = 0;
    // Screens do not overlap, so their shares add up.
    for (const QRect& screen : screens) {
        const QRect on = outer.intersected(screen);
        if (!on.isEmpty()) shown += std::int64_t(on.width()) * on.height();
    }
    // An 800x600 frame with 300 columns showing has 180000 of 480000 pixels on screen; 360000 <
    // 480000, so true. Exactly half gives false.
    return 2 * shown < whole;
}

bool PlatformReportsPlace(QStringView platformName) {
    // The toolkit offers no capability for it; its Wayland family of
    // platforms (wayland, wayland-egl, wayland-xcomposite-...) is where the
    // window system will not say.
    return !platformName.startsWith(u"wayland", Qt::CaseInsensitive);
}

namespace {
PlaceQuestion gPlaceQuestion = nullptr;
}

bool PlaceReported() {
    if (gPlaceQuestion != nullptr) return gPlaceQuestion();
    return PlatformReportsPlace(QGuiApplication::platformName());
}

PlaceQuestion SetPlaceQuestion(PlaceQuestion question) { return std::exchange(gPlaceQuestion, question); }

}  // namespace platform
