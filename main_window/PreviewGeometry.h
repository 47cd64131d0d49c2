#pragma once
// The preview's arithmetic, apart from any widget. It works in x87 extended
// precision: each division and multiplication rounds to a 64-bit significand,
// Round goes to the even neighbour on a tie, and truncation drops toward zero.
// Plain double gives other sizes for some pictures, so the format is checked.
#include <cstdint>
#include <limits>
#include <optional>

namespace main_window {

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the preview sizes need the 80-bit extended format (x86); port with exact integer arithmetic");

std::int64_t RoundEven(Extended value);
std::int64_t Truncate(Extended value);

// ph/pw in units of 1/10000.
std::int64_t AspectRatio(int pw, int ph);

struct ImageSize {
    int width = 0;
    int height = 0;
};

// The image control's size for a picture pw x ph in a view vw x vh (bevel
// included). Empty when pw is 0: the image keeps its last size. A picture that
// fits the view has its own size, scaled or not.
std::optional<ImageSize> ImageSizeFor(int pw, int ph, int vw, int vh, bool scale);

bool PictureFits(int pw, int ph, int vw, int vh);

// A scroll bar's new range for an overflow o, keeping the position's fraction
// of the old maximum m. When the range grows the maximum is set before the
// position, otherwise after it, so the position is always inside the range.
struct BarUpdate {
    int maximum = 0;
    int position = 0;
    bool maximumFirst = false;
};
BarUpdate RescaleBar(int overflow, int maximum, int position);

// Whether the View command can show more of the picture.
bool ViewAllowed(bool selected, bool maximized, int pw, int ph, int vw, int vh);

// View at max size: grow the window by what the picture lacks, or maximise.
struct ViewPlan {
    bool maximise = false;
    int width = 0;
    int height = 0;
};
ViewPlan PlanView(int pw, int ph, int windowWidth, int windowHeight, int vw, int vh, int screenWidth,
                  int screenHeight);

}  // namespace main_window
