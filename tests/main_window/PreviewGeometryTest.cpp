#include <gtest/gtest.h>

#include "main_window/PreviewGeometry.h"

using namespace main_window;

namespace {

struct SizeCase {
    const char* name;
    int pw, ph, vw, vh;
    bool scale;
    int iw, ih;
};

const SizeCase kSizes[] = {
    {"LandscapeShrunkToHeight", 1024, 768, 400, 295, true, 391, 293},
    // A picture the view holds shows at its own size, scaled or not: the
    // proportion taken with the bevel would leave it a row short.
    {"SmallPictureAtItsOwnSize", 300, 200, 400, 295, true, 300, 200},
    {"SmallPictureAtItsOwnSizeUnscaled", 300, 225, 400, 295, false, 300, 225},
    // 398 x 0.75 is exactly 298.5, which rounds to 298 (the even neighbour, not 299).
    {"TieRoundsToEven", 1024, 768, 398, 400, true, 396, 296},
    // 402 x 0.75 is 301.5, which rounds up to the even 302.
    {"TieRoundsToEvenUpwards", 1024, 768, 402, 400, true, 400, 300},
    {"ExtendedPrecisionTruncation", 1024, 768, 700, 363, true, 481, 361},
    {"Portrait", 200, 300, 400, 295, true, 194, 293},
    {"ExactlyTheInnerAreaUnscaled", 398, 293, 400, 295, false, 398, 293},
    {"ExactlyTheInnerAreaScaled", 398, 293, 400, 295, true, 398, 293},
    // One row more than the view holds: shrunk, by the proportion.
    {"ARowTooTallScaled", 398, 294, 400, 295, true, 398, 293},
    {"CroppedKeepsNaturalSize", 1024, 768, 400, 295, false, 1024, 768},
    {"WiderOnlyCropped", 1000, 100, 400, 295, false, 1000, 100},
    // c equals the view's height exactly: the height stays and the width is not recomputed.
    {"ComputedHeightEqualsTheView", 1920, 1080, 601, 338, true, 599, 336},
    // Narrower than the view: w is pw + 2, and the picture is shown at its own size.
    {"NarrowPictureThroughThePlusTwoStep", 30, 200, 410, 329, true, 30, 200},
};

class ImageSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ImageSizes, MatchTheExtendedArithmetic) {
    const SizeCase& c = GetParam();
    const auto size = ImageSizeFor(c.pw, c.ph, c.vw, c.vh, c.scale);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, c.iw);
    EXPECT_EQ(size->height, c.ih);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ImageSizes, ::testing::ValuesIn(kSizes),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PreviewGeometry, DoublePrecisionWouldGetTheTruncationWrong) {
    // The reason for the extended format: 363 / 7500 * 10000 is just below 484.
    const double d = 363.0 / 7500.0 * 10000.0;
    EXPECT_EQ(static_cast<long long>(d), 484);
    EXPECT_EQ(Truncate(Extended(363) / Extended(7500) * 10000.0L), 483);
    EXPECT_EQ(AspectRatio(1024, 768), 7500);
    EXPECT_EQ(RoundEven(226.5L), 226);
    EXPECT_EQ(RoundEven(227.5L), 228);
}

TEST(PreviewGeometry, NoPictureKeepsTheLastSize) {
    EXPECT_FALSE(ImageSizeFor(0, 0, 400, 295, true).has_value());
}

TEST(PreviewGeometry, ScrollRangesKeepTheirFraction) {
    // A new 1024x768 picture in a 400x295 view: maxima 1024 and 768, positions 0.
    BarUpdate h = RescaleBar(1024 - 398, 1024, 0);
    EXPECT_EQ(h.maximum, 626);
    EXPECT_EQ(h.position, 0);
    EXPECT_FALSE(h.maximumFirst);
    EXPECT_EQ(RescaleBar(768 - 293, 768, 0).maximum, 475);
    // Growing the window by 100 and back: 313 of 626 -> 263 of 526 -> 312 of 626.
    h = RescaleBar(526, 626, 313);
    EXPECT_EQ(h.position, 263);
    EXPECT_FALSE(h.maximumFirst);
    h = RescaleBar(626, 526, 263);
    EXPECT_EQ(h.position, 312);
    EXPECT_TRUE(h.maximumFirst);
    // A bar left at 0 by a picture without width starts over.
    h = RescaleBar(50, 0, 0);
    EXPECT_EQ(h.maximum, 50);
    EXPECT_EQ(h.position, 0);
}

TEST(PreviewGeometry, ViewNeedsBothDirectionsAndANormalWindow) {
    EXPECT_TRUE(ViewAllowed(true, false, 1024, 768, 400, 295));
    EXPECT_FALSE(ViewAllowed(true, false, 1024, 200, 400, 295));
    EXPECT_FALSE(ViewAllowed(true, true, 1024, 768, 400, 295));
    EXPECT_FALSE(ViewAllowed(false, false, 1024, 768, 400, 295));
    EXPECT_FALSE(ViewAllowed(true, false, 398, 293, 400, 295));
}

TEST(PreviewGeometry, ViewGrowsTheWindowOrMaximises) {
    const ViewPlan grow = PlanView(1024, 768, 640, 480, 410, 329, 1920, 1080);
    EXPECT_FALSE(grow.maximise);
    EXPECT_EQ(grow.width, 1024 + 230 + 2);
    EXPECT_EQ(grow.height, 768 + 151 + 2);
    EXPECT_TRUE(PlanView(2000, 768, 640, 480, 410, 329, 1920, 1080).maximise);
    EXPECT_TRUE(PlanView(1024, 1000, 640, 480, 410, 329, 1920, 1080).maximise);
}

TEST(PreviewGeometry, AfterViewEveryPictureShowsWhole) {
    // View grows the window by what the picture lacks; the view it leaves is
    // the picture plus the bevel, and there the picture must show at its own
    // size, scaled or not. The sizes players' screens give, and odd ones.
    const struct {
        int pw, ph;
    } pictures[] = {
        {640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},  {1280, 800}, {1280, 960},
        {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1680, 1050}, {1600, 1200}, {1920, 1080},
        {1920, 1200}, {2560, 1080}, {2560, 1440}, {3440, 1440}, {3840, 2160}, {300, 200},  {398, 293},
        {1001, 333},  {333, 1001},  {1, 1},       {1, 700},     {700, 1},     {4096, 4095},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(testing::Message() << p.pw << "x" << p.ph);
        // Any window will do: an outer 640x480 around a 410x329 view, on a screen that holds it all.
        const ViewPlan plan = PlanView(p.pw, p.ph, 640, 480, 410, 329, 8000, 8000);
        ASSERT_FALSE(plan.maximise);
        const int vw = plan.width - (640 - 410), vh = plan.height - (480 - 329);
        for (const bool scale : {true, false}) {
            const auto size = ImageSizeFor(p.pw, p.ph, vw, vh, scale);
            ASSERT_TRUE(size.has_value());
            EXPECT_EQ(size->width, p.pw) << (scale ? "scaled" : "unscaled");
            EXPECT_EQ(size->height, p.ph) << (scale ? "scaled" : "unscaled");
            EXPECT_FALSE(ViewAllowed(true, false, p.pw, p.ph, vw, vh));
        }
    }
}

}  // namespace
