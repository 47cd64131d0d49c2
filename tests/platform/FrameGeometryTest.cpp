// Outer sizes and the client area: the conversion the window and its size
// limiter use, and the View decision made on outer sizes.
#include <QWidget>
#include <gtest/gtest.h>

#include "main_window/PreviewGeometry.h"
#include "platform/desktop/FrameGeometry.h"

using namespace platform;

namespace {

TEST(FrameGeometry, LimitsHoldTheOuterSizeWhateverTheFrame) {
    const QSize minOuter(640, 480), maxOuter(1600, 1200);
    const struct {
        const char* name;
        QMargins frame;   // left, top, right, bottom
        QSize requested;  // outer
        QSize outer;      // what results
    } rows[] = {
        {"NoFrame", {}, {700, 500}, {700, 500}},
        {"OpenboxAtTheDesignSize", {1, 20, 1, 5}, {640, 480}, {640, 480}},
        {"OpenboxBelowTheMinimum", {1, 20, 1, 5}, {300, 200}, {640, 480}},
        {"OpenboxAboveTheMaximum", {1, 20, 1, 5}, {1900, 1500}, {1600, 1200}},
        {"TallStoredSize", {1, 20, 1, 5}, {300, 2000}, {640, 1200}},
        {"ThickFrame", {8, 30, 8, 8}, {1000, 800}, {1000, 800}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const ClientLimits limits = ClientLimitsFor(minOuter, maxOuter, r.frame);
        const QSize client = ClampClient(r.requested, limits, r.frame);
        EXPECT_EQ(OuterFor(client, r.frame), r.outer);
        EXPECT_EQ(client, ClientFor(r.outer, r.frame));
    }
    // No maximum on a side of 0; no client below nothing.
    EXPECT_EQ(ClientLimitsFor({0, 0}, {0, 0}, {1, 20, 1, 5}).maximum, QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // Only the side that has no limit is free.
    const ClientLimits noHeight = ClientLimitsFor({640, 480}, {1600, 0}, {1, 20, 1, 5});
    EXPECT_EQ(noHeight.maximum, QSize(1598, QWIDGETSIZE_MAX));
    EXPECT_EQ(noHeight.minimum, QSize(638, 455));
    EXPECT_EQ(ClientFor({1, 1}, {1, 20, 1, 5}), QSize(0, 0));
}

TEST(FrameGeometry, ViewDecidesOnOuterSizesAgainstTheScreen) {
    // The design size under openbox's frame: the view is 408x304 of an outer 640x480.
    const struct {
        int pw, ph, screenW, screenH;
        bool maximise;
        int width, height;
    } rows[] = {
        {1000, 870, 1280, 1024, true, 0, 0},        // 1048 tall with the frame: off the screen
        {1000, 800, 1280, 1024, false, 1234, 978},  // fits with its frame
        {1000, 846, 1280, 1024, false, 1234, 1024}, // exactly the screen's height
        {1000, 847, 1280, 1024, true, 0, 0},
        {1046, 800, 1280, 1024, false, 1280, 978},  // exactly the screen's width
        {1047, 800, 1280, 1024, true, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.pw << "x" << r.ph);
        const auto plan = main_window::PlanView(r.pw, r.ph, 640, 480, 408, 304, r.screenW, r.screenH);
        EXPECT_EQ(plan.maximise, r.maximise);
        if (!r.maximise) {
            EXPECT_EQ(plan.width, r.width);
            EXPECT_EQ(plan.height, r.height);
        }
    }
}

}  // namespace

namespace {

TEST(FrameGeometry, APlacementMostlyOffTheScreensIsTakenForGone) {
    const QList<QRect> one{{0, 0, 1920, 1040}};
    const QList<QRect> two{{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
    const struct { const char* name; QRect outer; QList<QRect> screens; bool off; } rows[] = {
        {"whole on the screen", {100, 120, 700, 520}, one, false},
        {"on a second monitor", {2200, 100, 700, 520}, two, false},
        {"that monitor unplugged", {2200, 100, 700, 520}, one, true},
        {"two thirds past the right edge", {1687, 100, 700, 520}, one, true},
        {"just half on", {1570, 100, 700, 520}, one, false},
        {"a pixel less than half", {1571, 100, 700, 520}, one, true},
        {"across two monitors, half on each", {1570, 100, 700, 520}, two, false},
        {"below every screen", {100, 1500, 700, 520}, two, true},
        {"no screens at all", {0, 0, 700, 520}, {}, true},
    };
    for (const auto& r : rows) EXPECT_EQ(MostlyOffScreen(r.outer, r.screens), r.off) << r.name;
}

}  // namespace

namespace {

// The toolkit's names for its platforms (QT_QPA_PLATFORM): the Wayland family
// keeps the window's place from it; X11 and the offscreen tests' platform say it.
TEST(FrameGeometry, WhichPlatformsReportTheWindowsPlace) {
    const struct { const char* name; bool reported; } rows[] = {
        {"xcb", true}, {"offscreen", true}, {"minimal", true}, {"vnc", true},
        {"wayland", false}, {"wayland-egl", false}, {"wayland-xcomposite-egl", false}, {"Wayland", false},
    };
    for (const auto& r : rows) EXPECT_EQ(PlatformReportsPlace(QString::fromLatin1(r.name)), r.reported) << r.name;
}

}  // namespace
