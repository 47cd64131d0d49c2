#include "PreviewGeometry.h"

#include <cmath>

namespace main_window {
namespace {
constexpr Extended kTenThousand = 10000.0L;
constexpr Extended kOneTenThousandth = 0.0001L;  // the extended value nearest 1/10000, just above it
}  // namespace

// llrint follows the current rounding mode, by default to nearest with ties to even: 2.5 gives 2
// and 3.5 gives 4.
std::int64_t RoundEven(Extended value) { return std::llrint(value); }
std::int64_t Truncate(Extended value) { return static_cast<std::int64_t>(std::trunc(value)); }

// pw must not be 0; ImageSizeFor returns before it gets here with one. 1600x1200 gives 7500.
std::int64_t AspectRatio(int pw, int ph) {
    const Extended quotient = Extended(ph) / Extended(pw);
    return RoundEven(quotient * kTenThousand);
}

bool PictureFits(int pw, int ph, int vw, int vh) { return pw <= vw - 2 && ph <= vh - 2; }

std::optional<ImageSize> ImageSizeFor(int pw, int ph, int vw, int vh, bool scale) {
    if (pw == 0) return std::nullopt;
    // A picture the view holds needs no shrinking: shown at its own size,
    // whole. The proportion below, taken with the bevel's two pixels, would
    // leave a wide picture a row short (1280x720 as 1280x719), also right
    // after View has made the view exactly the picture's size.
    if (PictureFits(pw, ph, vw, vh)) return ImageSize{pw, ph};
    const std::int64_t r = AspectRatio(pw, ph);
    std::int64_t w = vw;
    if (pw < vw - 2) w = pw + 2;
    std::int64_t h = vh;
    const std::int64_t c = RoundEven(Extended(w * r) * kOneTenThousandth);
    if (h >= c) {
        h = c;
    } else if (r != 0) {
        const Extended quotient = Extended(h) / Extended(r);
        w = Truncate(quotient * kTenThousand);
    }
    if (ph < h - 2) h = ph + 2;
    if (scale || PictureFits(pw, ph, vw, vh)) return ImageSize{int(w - 2), int(h - 2)};
    return ImageSize{pw, ph};
}

BarUpdate RescaleBar(int overflow, int maximum, int position) {
    if (maximum <= 0) {
        // No old range to keep a fraction of: start the new one at its beginning.
        return {overflow, 0, true};
    }
    const Extended quotient = Extended(overflow) / Extended(maximum);
    const std::int64_t q = RoundEven(quotient * kTenThousand);
    // The factor lies just above 1/10000, so a product that should come out whole is not truncated
    // to one less: 300 * 20000 gives 600.
    const int scaled = int(Truncate(Extended(std::int64_t(position) * q) * kOneTenThousandth));
    return {overflow, scaled, overflow > maximum};
}

bool ViewAllowed(bool selected, bool maximized, int pw, int ph, int vw, int vh) {
    if (!selected || maximized) return false;
    return pw > vw - 2 && ph > vh - 2;
}

ViewPlan PlanView(int pw, int ph, int windowWidth, int windowHeight, int vw, int vh, int screenWidth,
                  int screenHeight) {
    // The window's size less the view's is the frame and controls around it, taken to stay the
    // same as the window grows: 1000 + (600 - 402) + 2 = 1200.
    const int needW = pw + (windowWidth - vw) + 2;
    const int needH = ph + (windowHeight - vh) + 2;
    if (screenWidth < needW || screenHeight < needH) return {true, 0, 0};
    return {false, needW, needH};
}

}  // namespace main_window
