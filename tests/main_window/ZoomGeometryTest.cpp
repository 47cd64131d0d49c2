// The window's zoom as tables: where a step lands, the sizes and ranges it
// gives, and the bar positions that keep the pointer's point in place.
#include <gtest/gtest.h>

#include "main_window/ZoomGeometry.h"

using namespace main_window;

namespace {

// pw and ph are the picture's size, vw and vh the view's with its bevel.
struct FitCase {
    const char* name;
    int pw, ph, vw, vh;
    double fit;
};

class Fitted : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fitted, IsTheScaledImageOverThePicture) {
    const FitCase& c = GetParam();
    EXPECT_DOUBLE_EQ(FittedScale(c.pw, c.ph, c.vw, c.vh), c.fit);
}

// The bevel takes 2 from each side length: a 410x329 view leaves 408x327. For 1024x768 the width's
// ratio, 408/1024 or about 0.398, is below the height's 327/768 or about 0.426, so the width
// decides. A picture that fits is never enlarged, and an empty one gives 1.0.
INSTANTIATE_TEST_SUITE_P(Table, Fitted,
                         ::testing::ValuesIn(std::vector<FitCase>{
                             {"Shrunk", 1024, 768, 410, 329, 408.0 / 1024},
                             // 481x361: the smaller of the two ratios, so the zoom never starts past the view.
                             {"ShrunkByItsHeight", 1024, 768, 700, 363, 481.0 / 1024},
                             // The preview's rounding drops its last row: it still fits.
                             {"FitsWithItsLastRowCut", 300, 225, 400, 295, 1.0},
                             {"FitsExactly", 398, 293, 400, 295, 1.0},
                             {"NoPicture", 0, 0, 400, 295, 1.0},
                         }),
                         [](const auto& row) { return std::string(row.param.name); });

// An empty zoom means the picture is not zoomed: it is shown at fit with Scale on, or cropped at
// its own size with Scale off.
struct StepCase {
    const char* name;
    std::optional<double> zoom;
    bool in;
    double fit;
    bool scaleOn;
    std::optional<double> after;
};

class AfterStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(AfterStep, LandsOnTheNextStepOrBackOnScale) {
    const StepCase& c = GetParam();
    // Compared exactly, so a step back to fit must return the very value passed in as fit, not one
    // computed anew.
    EXPECT_EQ(ZoomAfterStep(c.zoom, c.in, c.fit, c.scaleOn), c.after);
}

// Fit is itself a stop among the fixed steps: out from 0.5 with a fit of 0.4 lands on 0.4. Whether
// that ends the zoom depends on Scale, since only the size shown without a zoom gives an empty
// result: fit with Scale on, 1.0 with it off.
INSTANTIATE_TEST_SUITE_P(
    Table, AfterStep,
    ::testing::ValuesIn(std::vector<StepCase>{
        {"ScaledIn", std::nullopt, true, 0.4, true, 0.5},
        {"ScaledOutStays", std::nullopt, false, 0.4, true, std::nullopt},
        {"BackToFitEndsTheZoom", 0.5, false, 0.4, true, std::nullopt},
        {"BackToFitWithoutScaleIsAZoom", 0.5, false, 0.4, false, 0.4},
        {"CroppedOut", std::nullopt, false, 0.4, false, 0.75},
        {"CroppedIn", std::nullopt, true, 0.4, false, 1.5},
        {"BackToOwnSizeEndsTheZoomWithoutScale", 1.5, false, 0.4, false, std::nullopt},
        {"OwnSizeIsAZoomWithScale", 0.75, true, 0.4, true, 1.0},
        {"ASmallPictureGoesNoLowerThanItsSize", std::nullopt, false, 1.0, true, std::nullopt},
        {"ASmallPictureIn", std::nullopt, true, 1.0, false, 1.5},
        {"EightTimesIsTheLast", 8.0, true, 0.4, true, 8.0},
    }),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ZoomedSize, IsThePictureAtTheScaleAndNeverNothing) {
    // 3x1 at 0.25 would be 0.75 by 0.25; both sides are held at 1 so that there is always an image
    // to show.
    const struct { int pw, ph; double scale; int w, h; } cases[] = {
        {1024, 768, 0.5, 512, 384}, {1024, 768, 8.0, 8192, 6144}, {3, 1, 0.25, 1, 1}, {1920, 1080, 0.75, 1440, 810},
    };
    for (const auto& c : cases) {
        const ImageSize size = ZoomedSize(c.pw, c.ph, c.scale);
        EXPECT_EQ(size.width, c.w) << c.pw << "x" << c.ph << " at " << c.scale;
        EXPECT_EQ(size.height, c.h) << c.pw << "x" << c.ph << " at " << c.scale;
    }
}

// 512 in a view of 410 overflows by 512 - (410 - 2) = 104. A smaller image gives 0, never a
// negative range.
TEST(ZoomedOverflow, CountsTheViewWithoutItsBevel) {
    EXPECT_EQ(ZoomedOverflow(512, 410), 104);
    EXPECT_EQ(ZoomedOverflow(408, 410), 0);
    EXPECT_EQ(ZoomedOverflow(200, 410), 0);
}

// start is where the image begins in the view, negative once panned, and at is the pointer's place
// in the view.
struct PositionCase {
    const char* name;
    int start, at;
    double from, to;
    int overflow, position;
};

class Position : public ::testing::TestWithParam<PositionCase> {};

// The picture's point under the pointer is (at - start) / from; at the new scale the bar must
// stand at that times to, less at, held between 0 and overflow. Panned by 64 and doubled at 200,
// it is 264 * 2 - 200 = 328. HeldAtTheEnd works out at 500 * 2 - 400 = 600 and is cut to 300,
// while OutPastTheStart falls to -295 and becomes 0.
TEST_P(Position, KeepsThePointersPointWhereTheRangeAllows) {
    const PositionCase& c = GetParam();
    EXPECT_EQ(ZoomedPosition(c.start, c.at, c.from, c.to, c.overflow), c.position);
}

INSTANTIATE_TEST_SUITE_P(Table, Position,
                         ::testing::ValuesIn(std::vector<PositionCase>{
                             {"FromFitAtTheLeftEdge", 0, 0, 0.4, 0.5, 104, 0},
                             {"FromFitInside", 0, 100, 0.3984375, 0.5, 104, 25},
                             {"DoubledFromAPanned", -64, 200, 1.0, 2.0, 1638, 328},
                             {"HeldAtTheEnd", -100, 400, 1.0, 2.0, 300, 300},
                             {"HeldAtTheStart", -10, 0, 2.0, 1.0, 600, 5},
                             {"OutPastTheStart", -20, 400, 2.0, 0.5, 100, 0},
                         }),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
