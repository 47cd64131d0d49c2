/*
 * Works the main window itself over generated bitmaps and reads back what the preview shows:
 * picture size, labels, bars, cursor and the stored setting. Pictures go into the folder before
 * Start, which brings up the window; one added later needs Reread before it can be selected.
 * Nearly all the numbers follow from a 410x329 view whose bevel takes 2 pixels each way, leaving
 * 408x327 for the picture. A picture is either scaled into that area or cropped to it with bars,
 * while View grows or maximises the window instead. The last test builds its own window to watch
 * when scaling happens.
 */
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "main_window/PreviewGeometry.h"
#include "settings/SettingsLayout.h"
#include "tools/bmpwriter/MakeBmp.h"
#include "tests/support/ScopedSeams.h"
#include "tests/support/StoreHelpers.h"

using namespace main_window;

namespace {

class Preview : public testsupport::WindowFixture {};

TEST_F(Preview, ScaledPictureHasTheSizeAndLabelsOfTheArithmetic) {
    AddPictures({{"eq1.bmp", 1024, 768}, {"eq2.bmp", 300, 200}});
    Start();
    ASSERT_EQ(C().Panel1->size(), QSize(410, 329));
    // The proportion is taken with the bevel still in: 768 / 1024 is 0.75 and 410 x 0.75 is 307.5,
    // which rounds to the even 308; taking the 2 bevel pixels off both gives 408x306.
    EXPECT_EQ(C().iPic->size(), QSize(408, 306));
    EXPECT_EQ(C().Label1->text(), "&Picture: (1024x768)");
    EXPECT_EQ(Label2(), "Preview: eq1.bmp (scaled to 408x306)");
    EXPECT_TRUE(C().pHScroll->isHidden());
    EXPECT_TRUE(C().bView->isEnabled());
    C().bNext->click();
    // A picture the view holds shows whole, at its own size.
    EXPECT_EQ(C().iPic->size(), QSize(300, 200));
    EXPECT_EQ(Label2(), "Preview: eq2.bmp (full size 300x200)");
    // A narrow picture that fits comes through the "+ 2" step at its own size.
    AddPictures({{"eq3.bmp", 30, 200}});
    C().cFile->Reread();
    C().cFile->SetItemIndex(2);
    W().cFileChange();
    EXPECT_EQ(C().iPic->size(), QSize(30, 200));
    EXPECT_EQ(Label2(), "Preview: eq3.bmp (full size 30x200)");
    C().cFile->SetItemIndex(1);
    W().cFileChange();
    EXPECT_FALSE(C().bView->isEnabled());
}

TEST_F(Preview, UncheckingScaleCropsWithBarsAndTheHand) {
    AddPictures({{"eq1.bmp", 1024, 768}});
    Start();
    C().xScale->click();
    EXPECT_EQ(testsupport::GetValue(platform::RegRoot::User, settings::kOptionsKey, "Crop"), "1");
    // The label counts only what the bars leave uncovered: 408 - 15 = 393 and 327 - 15 = 312.
    EXPECT_EQ(Label2(), "Preview: eq1.bmp (cropped to 393x312)");
    EXPECT_EQ(C().iPic->size(), QSize(1024, 768));
    EXPECT_FALSE(C().iPic->Stretch());
    EXPECT_FALSE(C().pHScroll->isHidden());
    EXPECT_FALSE(C().pVScroll->isHidden());
    // The range is reckoned from 408x327, the area with the bars' 15 pixels still in it, so Max is
    // 616 here and 441 below.
    EXPECT_EQ(C().pHScroll->Max(), 1024 - 408);
    EXPECT_EQ(C().pVScroll->Max(), 768 - 327);
    EXPECT_EQ(C().iPic->cursor().shape(), Qt::OpenHandCursor);
    // The bars lie along the view's bottom and right edges.
    EXPECT_EQ(C().pHScroll->geometry(), QRect(0, 329 - 15, 410, 15));
    EXPECT_EQ(C().pVScroll->geometry(), QRect(410 - 15, 0, 15, 329 - 15));
    C().xScale->click();
    EXPECT_EQ(testsupport::GetValue(platform::RegRoot::User, settings::kOptionsKey, "Crop"), "0");
    EXPECT_TRUE(C().pHScroll->isHidden());
    EXPECT_EQ(C().iPic->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Label2(), "Preview: eq1.bmp (scaled to 408x306)");
}

TEST_F(Preview, ResizingKeepsTheScrolledFraction) {
    AddPictures({{"eq1.bmp", 1024, 768}});
    Start();
    C().xScale->setChecked(false);
    C().pHScroll->SetPosition(308);
    // 308 x round(516 / 616 x 10000) = 308 x 8377, truncated after x 0.0001: 258.
    W().resize(W().width() + 100, W().height());
    // The view is now 508 wide inside the bevel, and 1024 - 508 = 516.
    EXPECT_EQ(C().pHScroll->Max(), 516);
    EXPECT_EQ(C().pHScroll->Position(), 258);
    // 258 x round(616 / 516 x 10000) = 258 x 11938 -> 308.0004: 308 again.
    W().resize(W().width() - 100, W().height());
    EXPECT_EQ(C().pHScroll->Max(), 616);
    EXPECT_EQ(C().pHScroll->Position(), 308);
    EXPECT_EQ(C().iPic->x(), -308);
}

TEST_F(Preview, OverflowInOneDirectionKeepsTheOtherBarsRange) {
    AddPictures({{"eq1.bmp", 1000, 100}});
    Start();
    C().xScale->setChecked(false);
    EXPECT_FALSE(C().pHScroll->isHidden());
    EXPECT_FALSE(C().pVScroll->isHidden());
    EXPECT_EQ(C().pHScroll->Max(), 1000 - 408);
    EXPECT_EQ(C().pVScroll->Max(), 100);  // the picture's height, as the load left it
    // View wants an overflow in both directions; 100 rows fit, so it stays off.
    EXPECT_FALSE(C().bView->isEnabled());
}

TEST_F(Preview, ViewGrowsTheWindowToShowThePictureWhole) {
    AddPictures({{"eq1.bmp", 500, 400}});
    Start();
    ASSERT_TRUE(C().bView->isEnabled());
    const QPoint corner = W().pos();
    C().bView->click();
    EXPECT_EQ(W().size(), QSize(500 + 230 + 2, 400 + 151 + 2));
    EXPECT_EQ(C().Panel1->size(), QSize(502, 402));
    EXPECT_EQ(C().iPic->size(), QSize(500, 400));
    EXPECT_FALSE(C().bView->isEnabled());
    EXPECT_FALSE(C().View1->isEnabled());
    EXPECT_EQ(W().pos(), corner);
}

TEST_F(Preview, ViewMaximisesForAPictureLargerThanTheScreen) {
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    AddPictures({{"eq1.bmp", screen.width() + 10, screen.height()}});
    Start();
    ASSERT_TRUE(C().bView->isEnabled());
    C().bView->click();
    EXPECT_TRUE(W().isMaximized());
    EXPECT_FALSE(C().bView->isEnabled());
    W().UpdatePreview();
    // The picture is still wider than the screen, so it is the maximised window, not a fit, that
    // keeps View off.
    EXPECT_FALSE(C().View1->isEnabled());
}

TEST_F(Preview, ScaledPictureIsAreaAveragedAndCachedForItsSize) {
    bmpwriter::BmpSpec checker;
    // Twice 408x306 each way, so each shown pixel covers two black and two white ones and averages
    // to about 128.
    checker.width = 816;
    checker.height = 612;
    checker.pixel = [](int x, int y) { return ((x + y) & 1) ? 0xFFFFFFu : 0u; };
    bmpwriter::WriteBytes(QFile::encodeName(PicDir() + "eq1.bmp").toStdString(), bmpwriter::MakeBmp(checker));
    Start();
    ASSERT_EQ(C().iPic->size(), QSize(408, 306));
    const QImage shown = C().iPic->grab().toImage();
    const QRgb middle = shown.pixel(shown.width() / 2, shown.height() / 2);
    EXPECT_NEAR(qGray(middle), 128, 12) << "a nearest-pixel shrink would show black or white";
    const int scaled = C().iPic->ScaleCount();
    C().iPic->grab();
    EXPECT_EQ(C().iPic->ScaleCount(), scaled);
}

// The first activation scales the preview at once, while the window system
// is still mapping the window: the first frame finds it made. Later pictures
// are scaled when they are painted.
TEST_F(Preview, TheFirstActivationScalesThePreviewBeforeAnyPaint) {
    AddPictures({{"eq1.bmp", 1024, 768}, {"eq2.bmp", 800, 600}});
    // Declared before the window, so it is destroyed after it.
    const testsupport::ScopedLaunch launch(game::lmPath, game_);
    main_window::TfMain w;
    w.FormActivate();
    auto& c = w.ControlsForTests();
    EXPECT_EQ(c.iPic->ScaleCount(), 1);
    c.iPic->grab();
    EXPECT_EQ(c.iPic->ScaleCount(), 1);
    c.bNext->click();
    // Selecting the next picture does not scale it; the grab below paints it and brings the count
    // to 2.
    EXPECT_EQ(c.iPic->ScaleCount(), 1);
    c.iPic->grab();
    EXPECT_EQ(c.iPic->ScaleCount(), 2);
}

}  // namespace
