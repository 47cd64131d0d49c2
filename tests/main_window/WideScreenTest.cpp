// On a screen wider than the window may grow (2560x1440 here), View is held
// by the window's limit of 1600 wide while it still reaches the height the
// picture needs.
#include <QTest>
#include <gtest/gtest.h>

#include "WindowFixture.h"

namespace {

class WideScreen : public testsupport::WindowFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(WideScreen, ViewHeldAt1600WideStaysEnabledOnlyWhileThePictureIsScaled) {
    const bool scaled = GetParam();
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(2560, 1440));
    // Far wider than 1600 needs, and short of 1200 with the window around it.
    AddPictures({{"eq1.bmp", 2200, 500}});
    Start();
    C().xScale->setChecked(scaled);
    ASSERT_TRUE(C().bView->isEnabled());
    C().bView->click();
    EXPECT_EQ(W().OuterSize().width(), 1600);
    EXPECT_EQ(C().Panel1->height(), 500 + 2);  // as tall as the picture plus 2
    EXPECT_LT(C().Panel1->width(), 2200);
    const QSize image = C().iPic->size();
    if (scaled) {
        EXPECT_TRUE(image.width() < 2200 && image.height() < 500) << image.width() << "x" << image.height();
    } else {
        EXPECT_EQ(image, QSize(2200, 500));
    }
    EXPECT_EQ(C().bView->isEnabled(), scaled);
    EXPECT_EQ(C().View1->isEnabled(), scaled);
}

INSTANTIATE_TEST_SUITE_P(Scale, WideScreen, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& scale) { return scale.param ? "On" : "Off"; });

}  // namespace
