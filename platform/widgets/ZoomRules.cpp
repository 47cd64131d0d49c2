#include "ZoomRules.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {
// Scales this close are one: a fitted scale of 0.5 is the step 50%, not
// a step of its own a rounding error away.
constexpr double kSame = 1e-9;
}  // namespace

double ZoomStep(double scale, double fit, bool in) {
    if (in) {
        if (fit > scale + kSame) return fit;
        for (double step : kZoomSteps)
            if (step > scale + kSame && step > fit + kSame) return step;
        return scale;
    }
    double below = scale;
    for (double step : kZoomSteps)
        if (step < scale - kSame && step > fit + kSame) below = step;
    if (below != scale) return below;
    return fit < scale - kSame ? fit : scale;
}

double StartAfterZoom(double start, double at, double from, double to) {
    // The picture's point under "at" is (at - start) / from; it stays at "at".
    return at - (at - start) * (to / from);
}

double HeldStart(double start, double length, double view) {
    if (length <= view) return (view - length) / 2;
    return std::clamp(start, view - length, 0.0);
}

int ZoomPercent(double scale) { return int(std::lround(scale * 100)); }

}  // namespace platform
