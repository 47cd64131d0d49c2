// A region chosen over the picture, as tables: the picture's pixel under a
// point of the control (stretched, enlarged, as it is, and outside it), the
// frame drawn for a region, and the keyboard's steps.
#include <gtest/gtest.h>

#include "platform/widgets/RegionRules.h"

namespace {

struct PixelCase {
    const char* name;
    QPoint at;
    QSize control, picture;
    bool stretch;
    QPoint pixel;
};

class RegionPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(RegionPixels, LieUnderThePointHeldToThePicture) {
    const PixelCase& c = GetParam();
    EXPECT_EQ(platform::PicturePixel(c.at, c.control, c.picture, c.stretch), c.pixel);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegionPixels,
    ::testing::ValuesIn(std::vector<PixelCase>{
        // A 4K shot scaled to a 960×540 view: four picture pixels a control pixel.
        {"ScaledQuarter", {240, 135}, {960, 540}, {3840, 2160}, true, {960, 540}},
        {"ScaledLastControlPixel", {959, 539}, {960, 540}, {3840, 2160}, true, {3836, 2156}},
        // Zoomed to twice: two control pixels a picture pixel.
        {"EnlargedTwice", {7, 9}, {2048, 1536}, {1024, 768}, true, {3, 4}},
        // Drawn as it is (cropped, panned): the control's pixel is the picture's.
        {"AsItIs", {1000, 700}, {1024, 768}, {1024, 768}, false, {1000, 700}},
        {"LeftOfAndAboveTheControl", {-5, -1}, {960, 540}, {3840, 2160}, true, {0, 0}},
        {"PastTheControl", {5000, 4000}, {960, 540}, {3840, 2160}, true, {3839, 2159}},
        {"AsItIsPastThePicture", {1500, -3}, {1024, 768}, {1024, 768}, false, {1023, 0}},
        // Scale never enlarges, but the rounding of the preview can leave the control a row short.
        {"OneRowShort", {299, 223}, {300, 224}, {300, 225}, true, {299, 223}},
    }),
    [](const ::testing::TestParamInfo<PixelCase>& p) { return p.param.name; });

struct FrameCase {
    const char* name;
    QRect region;
    QSize control, picture;
    bool stretch;
    QRect frame;
};

class RegionFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(RegionFrames, CoverEveryControlPixelOfTheRegion) {
    const FrameCase& c = GetParam();
    EXPECT_EQ(platform::FrameOnControl(c.region, c.control, c.picture, c.stretch), c.frame);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegionFrames,
    ::testing::ValuesIn(std::vector<FrameCase>{
        {"ScaledQuarter", {640, 360, 640, 360}, {960, 540}, {3840, 2160}, true, {160, 90, 160, 90}},
        // 3 picture pixels at a quarter: part of a control pixel each side still shows them.
        {"ScaledPartPixels", {1, 2, 3, 3}, {960, 540}, {3840, 2160}, true, {0, 0, 1, 2}},
        {"OnePixelEnlarged", {3, 4, 1, 1}, {2048, 1536}, {1024, 768}, true, {6, 8, 2, 2}},
        {"AsItIs", {10, 20, 30, 40}, {1024, 768}, {1024, 768}, false, {10, 20, 30, 40}},
        {"NoRegionNoFrame", {}, {960, 540}, {3840, 2160}, true, {}},
    }),
    [](const ::testing::TestParamInfo<FrameCase>& p) { return p.param.name; });

TEST(Region, BetweenTwoPixelsIncludesBothWhicheverWayTheDragWent) {
    EXPECT_EQ(platform::RegionBetween({0, 0}, {639, 359}), QRect(0, 0, 640, 360));
    EXPECT_EQ(platform::RegionBetween({639, 359}, {0, 0}), QRect(0, 0, 640, 360));
    EXPECT_EQ(platform::RegionBetween({5, 9}, {2, 11}), QRect(2, 9, 4, 3));
    EXPECT_EQ(platform::RegionBetween({7, 7}, {7, 7}), QRect(7, 7, 1, 1));
}

struct StepCase {
    const char* name;
    QRect region;
    int dx, dy;
    QRect after;
};

class RegionSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(RegionSteps, GrowAndShrinkInsideThePicture) {
    const StepCase& c = GetParam();
    EXPECT_EQ(platform::RegionStepped(c.region, c.dx, c.dy, {1024, 768}), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegionSteps,
    ::testing::ValuesIn(std::vector<StepCase>{
        {"Grows", {10, 10, 100, 50}, 10, 0, {10, 10, 110, 50}},
        {"Shrinks", {10, 10, 100, 50}, 0, -10, {10, 10, 100, 40}},
        {"NeverPastThePicture", {1000, 700, 20, 60}, 10, 10, {1000, 700, 24, 68}},
        {"NeverLessThanAPixel", {10, 10, 5, 5}, -10, -10, {10, 10, 1, 1}},
        {"NoRegionStartsFromTheWholePicture", {}, -10, 0, {0, 0, 1014, 768}},
    }),
    [](const ::testing::TestParamInfo<StepCase>& p) { return p.param.name; });

TEST(Region, SaysItsSizeWithTheMultiplicationSign) {
    EXPECT_EQ(platform::RegionSizeText({3, 4, 640, 360}), QString::fromUtf8("640 \xc3\x97 360"));
}

}  // namespace
