// A closer look in the window: Ctrl+wheel, Ctrl++ and Ctrl+- step the scale
// about the pointer, the bars and a drag pan a zoomed picture as they pan a
// cropped one, and Ctrl+0, Scale or a new picture give it back to Scale.
#include <QApplication>
#include <QCursor>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "WindowFixture.h"

namespace {

class Zoom : public testsupport::WindowFixture {
protected:
    // 1024x768 in the 410x329 view: Scale shows it at 408x306, 0.3984375 of its size.
    void Scaled() {
        AddPictures({{"eq1.bmp", 1024, 768}, {"eq2.bmp", 1024, 768}});
        Start();
        ASSERT_EQ(C().Panel1->size(), QSize(410, 329));
        ASSERT_EQ(Label2(), "Preview: eq1.bmp (scaled to 408x306)");
    }
    void Wheel(QPoint inView, int delta) {
        QCursor::setPos(C().Panel1->mapToGlobal(inView));
        const QPointF at = C().iPic->mapFrom(C().Panel1, inView);
        QWheelEvent wheel(at, C().Panel1->mapToGlobal(QPointF(inView)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(C().iPic, &wheel);
    }
    void Key(int key) { QTest::keyClick(&W(), Qt::Key(key), Qt::ControlModifier); }
};

TEST_F(Zoom, CtrlWheelStepsAboutThePointerAndTheLabelSaysTheScale) {
    Scaled();
    Wheel({100, 100}, 120);
    EXPECT_EQ(Label2(), "Preview: eq1.bmp (zoomed to 50%)");
    EXPECT_EQ(C().iPic->size(), QSize(512, 384));
    // The picture's point under the pointer stays there: 100 / 0.3984375 * 0.5 - 100 is 25.
    EXPECT_EQ(C().iPic->pos(), QPoint(-25, -24));
    EXPECT_TRUE(C().pHScroll->isVisible() && C().pVScroll->isVisible());
    EXPECT_EQ(C().pHScroll->Max(), 512 - 408);
    EXPECT_EQ(C().pVScroll->Max(), 384 - 327);
    EXPECT_EQ(C().iPic->cursor().shape(), Qt::OpenHandCursor);
    for (int i = 0; i < 3; ++i) Wheel({100, 100}, 120);
    EXPECT_EQ(Label2(), "Preview: eq1.bmp (zoomed to 150%)");
    Wheel({100, 100}, 120);
    EXPECT_EQ(Label2(), "Preview: eq1.bmp (zoomed to 200%)");
    EXPECT_EQ(C().iPic->size(), QSize(2048, 1536));
    for (int i = 0; i < 10; ++i) Wheel({100, 100}, 120);
    EXPECT_EQ(Label2(), "Preview: eq1.bmp (zoomed to 800%)");
    // The labels of the picture itself are the same as ever, and the file is not read again.
    EXPECT_EQ(C().Label1->Caption(), "&Picture: (1024x768)");
    // Back down to fit, the zoom ends: Scale shows it as before.
    for (int i = 0; i < 12; ++i) Wheel({100, 100}, -120);
    EXPECT_EQ(Label2(), "Preview: eq1.bmp (scaled to 408x306)");
    EXPECT_EQ(C().iPic->size(), QSize(408, 306));
    EXPECT_FALSE(C().pHScroll->isVisible());
    EXPECT_FALSE(W().ZoomForTests().has_value());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Zoom, PastItsOwnSizeOnlyThePartShownIsDrawnStraightFromThePicture) {
    Scaled();
    for (int i = 0; i < 9; ++i) Wheel({205, 165}, 120);
    ASSERT_EQ(Label2(), "Preview: eq1.bmp (zoomed to 800%)");
    ASSERT_EQ(C().iPic->size(), QSize(8192, 6144));
    const int scaled = C().iPic->ScaleCount();
    const QImage shown = C().Panel1->grab().toImage();
    EXPECT_EQ(C().iPic->ScaleCount(), scaled);  // no picture of 8192x6144 was made
    const QPoint in(205, 165);
    const QPoint inImage = C().iPic->mapFrom(C().Panel1, in);
    const QPoint from(inImage.x() / 8, inImage.y() / 8);
    EXPECT_EQ(shown.pixel(in), C().iPic->Picture().pixel(from));
}

TEST_F(Zoom, KeysStepAndCtrl0GivesItBackToScale) {
    Scaled();
    QCursor::setPos(C().Panel1->mapToGlobal(QPoint(205, 165)));
    Key(Qt::Key_Plus);
    EXPECT_EQ(Label2(), "Preview: eq1.bmp (zoomed to 50%)");
    Key(Qt::Key_Equal);
    EXPECT_EQ(Label2(), "Preview: eq1.bmp (zoomed to 75%)");
    Key(Qt::Key_Minus);
    EXPECT_EQ(Label2(), "Preview: eq1.bmp (zoomed to 50%)");
    Key(Qt::Key_0);
    EXPECT_EQ(Label2(), "Preview: eq1.bmp (scaled to 408x306)");
    EXPECT_EQ(C().iPic->size(), QSize(408, 306));
    EXPECT_FALSE(C().pHScroll->isVisible());
    // Ctrl+0 with nothing zoomed, and Ctrl+- at fit, change nothing.
    Key(Qt::Key_0);
    Key(Qt::Key_Minus);
    EXPECT_EQ(Label2(), "Preview: eq1.bmp (scaled to 408x306)");
}

TEST_F(Zoom, AZoomedPicturePansByTheBarsAndADragAsACroppedOneDoes) {
    Scaled();
    Wheel({1, 1}, 120);
    Wheel({1, 1}, 120);
    ASSERT_EQ(Label2(), "Preview: eq1.bmp (zoomed to 75%)");
    // Near the top-left: a column left, and the top in its stored place until a bar moves it.
    ASSERT_EQ(C().iPic->pos(), QPoint(-1, 1));
    auto* h = C().pHScroll;
    h->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(h->Position(), 65);
    EXPECT_EQ(C().iPic->x(), -65);
    const auto inImage = [&](QPoint inView) { return C().iPic->mapFrom(C().Panel1, inView); };
    QTest::mousePress(C().iPic, Qt::LeftButton, {}, inImage({300, 200}));
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    QTest::mouseMove(C().iPic, inImage({250, 170}));
    EXPECT_EQ(C().iPic->pos(), QPoint(-115, -29));
    QTest::mouseRelease(C().iPic, Qt::LeftButton, {}, inImage({250, 170}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The plain wheel pages it, with Scale checked too.
    QWheelEvent wheel(QPointF(5, 5), C().iPic->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(C().iPic, &wheel);
    EXPECT_EQ(C().pVScroll->Position(), 29 + 48);
}

TEST_F(Zoom, ANewPictureOrAClickOnScaleEndsTheZoom) {
    Scaled();
    Wheel({100, 100}, 120);
    ASSERT_TRUE(W().ZoomForTests().has_value());
    C().bNext->click();
    EXPECT_EQ(Label2(), "Preview: eq2.bmp (scaled to 408x306)");
    EXPECT_FALSE(W().ZoomForTests().has_value());
    EXPECT_FALSE(C().pHScroll->isVisible());

    Wheel({100, 100}, 120);
    C().xScale->setChecked(false);
    // Cropped, exactly as a picture just shown there.
    EXPECT_FALSE(W().ZoomForTests().has_value());
    EXPECT_EQ(Label2(), "Preview: eq2.bmp (cropped to 393x312)");
    EXPECT_EQ(C().pHScroll->Max(), 616);
    EXPECT_EQ(C().pVScroll->Max(), 441);
    EXPECT_EQ(C().iPic->size(), QSize(1024, 768));
    // Cropped, the steps start from its own size, and end there.
    Wheel({100, 100}, -120);
    EXPECT_EQ(Label2(), "Preview: eq2.bmp (zoomed to 75%)");
    Wheel({100, 100}, 120);
    EXPECT_EQ(Label2(), "Preview: eq2.bmp (cropped to 393x312)");
    EXPECT_FALSE(W().ZoomForTests().has_value());
}

}  // namespace
