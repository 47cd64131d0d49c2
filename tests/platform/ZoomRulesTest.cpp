// The arithmetic of a closer look, as tables: the steps, the point that stays
// under the pointer, and how far a picture larger than its view moves.
#include <gtest/gtest.h>

#include "platform/widgets/ZoomRules.h"

namespace {

// One press of zoom in or out: scale is the present zoom, fit the zoom at which the whole picture
// fits its view, and step the zoom expected next.
struct StepCase {
    const char* name;
    double scale, fit;
    bool in;
    double step;
};

class Steps : public ::testing::TestWithParam<StepCase> {};

// Fit is the lower end and 8 the upper. Zooming out from 0.5 with a fit of 0.3 gives 0.3, because
// the next step down would lie below fit; zooming in from 0.3 gives 0.5.
TEST_P(Steps, GoFromFitThroughAQuarterToEightTimes) {
    const StepCase& c = GetParam();
    EXPECT_DOUBLE_EQ(platform::ZoomStep(c.scale, c.fit, c.in), c.step);
}

// The row for 0.5 + 1e-12 needs a tolerance when steps are compared. The names become part of the
// test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, Steps,
    ::testing::ValuesIn(std::vector<StepCase>{
        {"FitInToTheNextStepAboveIt", 0.3, 0.3, true, 0.5},
        {"FitOutStaysAtFit", 0.3, 0.3, false, 0.3},
        {"QuarterOutGoesToASmallerFit", 0.25, 0.1, false, 0.1},
        {"HalfOutSkipsStepsBelowFit", 0.5, 0.3, false, 0.3},
        {"OwnSizeOutToThreeQuarters", 1.0, 0.3, false, 0.75},
        {"OwnSizeInToOneAndAHalf", 1.0, 0.3, true, 1.5},
        {"AFitOnAStepIsThatStep", 0.5, 0.5, true, 0.75},
        {"AFitARoundingErrorFromAStepIsThatStep", 0.5 + 1e-12, 0.5, true, 0.75},
        {"ASmallPictureFitsAtItsOwnSize", 1.0, 1.0, false, 1.0},
        {"BetweenStepsInToTheNextAbove", 1.25, 0.5, true, 1.5},
        {"BetweenStepsOutToTheNextBelow", 1.25, 0.5, false, 1.0},
        {"BelowFitInGoesToFit", 0.05, 0.2, true, 0.2},
        {"EightTimesIsTheLast", 8.0, 0.5, true, 8.0},
        {"EightTimesOut", 8.0, 0.5, false, 6.0},
    }),
    [](const auto& row) { return std::string(row.param.name); });

// One axis only: start is where the picture begins in the view, at is the pointer, and from and to
// are the scales before and after.
struct PlaceCase {
    const char* name;
    double start, at, from, to;
    double after;
};

class AboutThePointer : public ::testing::TestWithParam<PlaceCase> {};

// With start -800, pointer 400 and scale 2, the pointer is over picture point (400 + 800) / 2 =
// 600. At scale 1 that point stays at 400 only if the picture starts at 400 - 600 = -200.
TEST_P(AboutThePointer, KeepsThePicturesPointUnderIt) {
    const PlaceCase& c = GetParam();
    const double after = platform::StartAfterZoom(c.start, c.at, c.from, c.to);
    EXPECT_DOUBLE_EQ(after, c.after);
    // The picture's point under the pointer is the same one before and after.
    EXPECT_DOUBLE_EQ((c.at - c.start) / c.from, (c.at - after) / c.to);
}

INSTANTIATE_TEST_SUITE_P(Table, AboutThePointer,
                         ::testing::ValuesIn(std::vector<PlaceCase>{
                             {"DoubledAtTheOrigin", 0, 0, 1, 2, 0},
                             {"DoubledAtTheMiddle", 0, 400, 1, 2, -400},
                             {"FitToOwnSize", 0, 200, 0.5, 1, -200},
                             {"AMovedPictureHalved", -800, 400, 2, 1, -200},
                             {"PointerLeftOfThePicture", 100, 50, 1, 2, 150},
                         }),
                         [](const auto& row) { return std::string(row.param.name); });

struct HeldCase {
    const char* name;
    double start, length, view;
    double held;
};

class Held : public ::testing::TestWithParam<HeldCase> {};

// A picture of 200 in a view of 800 starts at (800 - 200) / 2 = 300, whatever start was asked for.
// One of 1600 may start from 800 - 1600 = -800 up to 0, so -900 is held at -800 and 20 at 0.
TEST_P(Held, CentresWhatFitsAndKeepsTheViewCovered) {
    const HeldCase& c = GetParam();
    EXPECT_DOUBLE_EQ(platform::HeldStart(c.start, c.length, c.view), c.held);
}

INSTANTIATE_TEST_SUITE_P(Table, Held,
                         ::testing::ValuesIn(std::vector<HeldCase>{
                             {"SmallerIsCentred", -50, 200, 800, 300},
                             {"AsLongIsAtTheEdge", 40, 800, 800, 0},
                             {"LargerInsideItsRange", -300, 1600, 800, -300},
                             {"LargerPastItsStart", 20, 1600, 800, 0},
                             {"LargerPastItsEnd", -900, 1600, 800, -800},
                         }),
                         [](const auto& row) { return std::string(row.param.name); });

// 0.4684 is 46.84 percent and must give 47, so cutting off the fraction would fail.
TEST(ZoomPercent, RoundsToWholePercent) {
    EXPECT_EQ(platform::ZoomPercent(2.0), 200);
    EXPECT_EQ(platform::ZoomPercent(0.4684), 47);
    EXPECT_EQ(platform::ZoomPercent(0.25), 25);
}

}  // namespace
