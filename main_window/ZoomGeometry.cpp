/*
 * Works out the numbers behind a zoom: the next scale, the image's size at it, and a scroll bar's
 * maximum and position. No state is kept here, so the caller holds the zoom between steps.
 */
#include "ZoomGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/widgets/ZoomRules.h"

namespace main_window {
namespace {
constexpr double kSame = 1e-9;
}

double FittedScale(int pw, int ph, int vw, int vh) {
    if (pw <= 0 || ph <= 0 || PictureFits(pw, ph, vw, vh)) return 1.0;
    const auto size = ImageSizeFor(pw, ph, vw, vh, true);
    if (!size) return 1.0;
    return std::clamp(std::min(double(size->width) / pw, double(size->height) / ph), 1.0 / pw, 1.0);
}

std::optional<double> ZoomAfterStep(std::optional<double> zoom, bool in, double fit, bool scaleOn) {
    const double plain = scaleOn ? fit : 1.0;
    const double now = zoom.value_or(plain);
    const double to = platform::ZoomStep(now, fit, in);
    // A step that moves nothing keeps zoom as it was, empty included; this must come before the
    // test for plain.
    if (std::abs(to - now) < kSame) return zoom;
    if (std::abs(to - plain) < kSame) return std::nullopt;
    return to;
}

ImageSize ZoomedSize(int pw, int ph, double scale) {
    return {std::max(1, int(std::lround(pw * scale))), std::max(1, int(std::lround(ph * scale)))};
}

// In a view of 102, an image 150 long overflows by 150 - 100 = 50.
int ZoomedOverflow(int length, int view) { return std::max(0, length - (view - 2)); }

int ZoomedPosition(int start, int at, double from, double to, int overflow) {
    const double after = platform::StartAfterZoom(start, at, from, to);
    // The bar runs opposite to the image's start: -40 is position 40.
    return std::clamp(int(std::lround(-after)), 0, overflow);
}

}  // namespace main_window
