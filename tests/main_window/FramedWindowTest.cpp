// The main window under a window manager's frame (this platform draws 2
// pixels on each side): every size the program speaks of is the outer size.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "settings/SettingsLayout.h"
#include "tests/support/StoreHelpers.h"

using platform::RegRoot;
using testsupport::GetValue;
using testsupport::PutValue;

namespace {

class FramedWindow : public testsupport::WindowFixture {};

TEST_F(FramedWindow, TheDesignSizeAndTheLimitsAreOuterSizes) {
    Start();
    ASSERT_EQ(W().Frame(), QMargins(2, 2, 2, 2));
    EXPECT_EQ(W().OuterSize(), QSize(640, 480));
    EXPECT_EQ(W().size(), QSize(636, 476));
    EXPECT_EQ(C().Panel1->size(), QSize(410 - 4, 329 - 4));  // the view of the design size, a frame's worth smaller
    W().SetOuterSize({300, 200});
    EXPECT_EQ(W().OuterSize(), QSize(640, 480));
    W().SetOuterSize({1900, 1500});
    EXPECT_EQ(W().OuterSize(), QSize(1600, 1200));
}

TEST_F(FramedWindow, StoredSizesAreOuterSizesBothWays) {
    for (auto [name, value] : {std::pair{"Left", "20"}, {"Top", "30"}, {"Width", "700"}, {"Height", "500"}})
        PutValue(RegRoot::User, settings::kPlacementKey, name, value);
    Start();
    EXPECT_EQ(W().OuterSize(), QSize(700, 500));
    W().SetOuterSize({720, 530});
    Stop();
    EXPECT_EQ(GetValue(RegRoot::User, settings::kPlacementKey, "Width"), "720");
    EXPECT_EQ(GetValue(RegRoot::User, settings::kPlacementKey, "Height"), "530");
}

TEST_F(FramedWindow, ViewGrowsTheOuterSizeByWhatThePictureNeeds) {
    AddPictures({{"eq1.bmp", 500, 400}});
    Start();
    ASSERT_TRUE(C().bView->isEnabled());
    C().bView->click();
    // The picture and the view's 2-pixel border, plus all the window around the view, frame included.
    EXPECT_EQ(C().Panel1->size(), QSize(502, 402));
    EXPECT_EQ(W().OuterSize(), QSize(502 + (640 - 406), 402 + (480 - 325)));
}

}  // namespace
