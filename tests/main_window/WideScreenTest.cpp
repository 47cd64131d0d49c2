// On a screen wider than the window may grow (2560x1440 here), View is held
// by the window's limit of 1600 wide while it still reaches the height the
// picture needs.
#include <QTest>
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "platform/widgets/GalleryView.h"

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

// A maximised window's gallery shows many more than the designed window's 4 x 3,
// and showing it changes neither the window's size nor its state.
class WideScreenGallery : public testsupport::WindowFixture {};

TEST_F(WideScreenGallery, AMaximisedWindowsGalleryShowsManyMore) {
    std::vector<testsupport::Shot> shots;
    for (int i = 0; i < 300; ++i) shots.push_back({QStringLiteral("eq%1.bmp").arg(i, 6, 10, QChar(u'0'))});
    AddPictures(shots);
    Start();
    W().showMaximized();
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return W().frameGeometry().size() == available; }, 5000));
    const QRect placed = W().geometry();
    QTest::keyClick(&W(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(W().GalleryShown());
    const platform::GalleryGrid grid = W().GalleryForTests()->Grid();
    // 1920 x 1080 would show 13 x 8; this screen is wider still.
    EXPECT_GE(grid.Columns(), 13);
    EXPECT_GE(grid.RowsShown(), 8);
    EXPECT_EQ(W().geometry(), placed);
    EXPECT_TRUE(W().isMaximized());
    QTest::keyClick(W().GalleryForTests(), Qt::Key_Escape);
    EXPECT_FALSE(W().GalleryShown());
    EXPECT_EQ(W().geometry(), placed);
}

INSTANTIATE_TEST_SUITE_P(Scale, WideScreen, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& scale) { return scale.param ? "On" : "Off"; });

}  // namespace
