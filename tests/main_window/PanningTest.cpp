/*
 * Checks how a picture larger than its view is moved, by the scroll bars and by dragging the
 * picture itself. Both routes must agree: a bar at position p puts the image at -p inside Panel1.
 * Cropped() sets up the unscaled picture, and Press, Move and Release then take points in the
 * view, not in the image. DragOrigin() holds the left button's press point in image coordinates,
 * and (-1, -1) when there is none.
 */
#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

#include "WindowFixture.h"

namespace {

class Panning : public testsupport::WindowFixture {
protected:
    // Later figures rely on these maxima: a drag by 400 pixels fits inside 616 and is not cut
    // short. A failed ASSERT leaves only this helper; the calling test runs on.
    void Cropped() {
        AddPictures({{"eq1.bmp", 1024, 768}});
        Start();
        C().xScale->setChecked(false);
        ASSERT_EQ(C().pHScroll->Max(), 616);
        ASSERT_EQ(C().pVScroll->Max(), 441);
    }
    // Mouse events as the view sees them: the image has the mouse while a button is held.
    void Press(Qt::MouseButton b, QPoint inView) { QTest::mousePress(C().iPic, b, {}, C().iPic->mapFrom(C().Panel1, inView)); }
    // The mapping is made anew for each event, because a drag shifts the image: with it at x =
    // -50, view point 250 is image point 300.
    void Move(QPoint inView) { QTest::mouseMove(C().iPic, C().iPic->mapFrom(C().Panel1, inView)); }
    void Release(Qt::MouseButton b, QPoint inView) {
        QTest::mouseRelease(C().iPic, b, {}, C().iPic->mapFrom(C().Panel1, inView));
    }
};

TEST_F(Panning, TrackClicksStepByPagesAndStopAtTheEnds) {
    Cropped();
    auto* h = C().pHScroll;
    auto* v = C().pVScroll;
    h->SetPosition(100);
    h->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(h->Position(), 36);
    EXPECT_EQ(C().iPic->x(), -36);
    h->SetPosition(30);
    h->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(h->Position(), 0);
    h->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(h->Position(), 64);
    // Makes room for 460, which lies above 441. A page down is 48: 460 + 48 = 508 stops at 475,
    // and 475 - 48 gives 427.
    v->SetMax(475);
    v->SetPosition(460);
    v->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(v->Position(), 475);
    v->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(v->Position(), 427);
    v->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(v->Position(), 426);
    h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(h->Position(), 65);
    EXPECT_EQ(C().iPic->pos(), QPoint(-65, -426));
}

TEST_F(Panning, ARealClickOnTheTrackPagesToo) {
    Cropped();
    auto* h = C().pHScroll;
    h->SetPosition(600);
    // Near the left end of the track, well before the thumb.
    QTest::mouseClick(h, Qt::LeftButton, {}, QPoint(24, h->height() / 2));
    EXPECT_EQ(h->Position(), 536);
}

TEST_F(Panning, DraggingTheThumbMovesThePictureAtEveryStep) {
    Cropped();
    auto* v = C().pVScroll;
    // While a slider is held down, Qt keeps its value back until release if tracking is off, so
    // the image is checked inside the loop, before the release.
    v->setSliderDown(true);
    for (int at : {10, 50, 200}) {
        v->setSliderPosition(at);
        EXPECT_EQ(C().iPic->y(), -at);
    }
    v->setSliderDown(false);
}

TEST_F(Panning, DraggingThePictureKeepsThePointUnderThePointer) {
    Cropped();
    Press(Qt::LeftButton, {300, 100});
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    Move({250, 100});
    EXPECT_EQ(C().pHScroll->Position(), 50);
    EXPECT_EQ(C().iPic->x(), -50);
    Release(Qt::LeftButton, {250, 100});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(W().DragOrigin(), QPoint(-1, -1));
}

TEST_F(Panning, OvershootLosesNothingWhenThePointerComesBack) {
    Cropped();
    C().pHScroll->SetPosition(30);
    Press(Qt::LeftButton, {200, 100});
    Move({280, 100});
    EXPECT_EQ(C().pHScroll->Position(), 0);
    // The press took hold of image x 230, which is 200 plus 30 scrolled. With the bar stopped at
    // 0, view 200 is image 200, and 230 - 200 restores 30. Adding up single moves would give 80
    // instead.
    Move({200, 100});
    EXPECT_EQ(C().pHScroll->Position(), 30);
    Release(Qt::LeftButton, {200, 100});
}

TEST_F(Panning, ReleasingOutsideTheWindowEndsTheDrag) {
    Cropped();
    Press(Qt::LeftButton, {100, 100});
    Move({-300, -200});  // far outside: the image still gets the move
    EXPECT_EQ(C().pHScroll->Position(), 400);
    Release(Qt::LeftButton, {-300, -200});
    EXPECT_EQ(W().DragOrigin(), QPoint(-1, -1));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(C().iPic->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(Panning, ScaledPictureDoesNotMoveNorChangeTheCursor) {
    AddPictures({{"eq1.bmp", 1024, 768}});
    Start();
    const QPoint before = C().iPic->pos();
    Press(Qt::LeftButton, {100, 100});
    EXPECT_EQ(W().DragOrigin(), C().iPic->mapFrom(C().Panel1, QPoint(100, 100)));  // recorded all the same
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Move({20, 20});
    EXPECT_EQ(C().iPic->pos(), before);
    Release(Qt::LeftButton, {20, 20});
}

TEST_F(Panning, RightButtonNeverDragsAndItsReleaseOpensTheMenu) {
    Cropped();
    Press(Qt::RightButton, {100, 100});
    EXPECT_EQ(W().DragOrigin(), QPoint(-1, -1));
    Move({50, 50});
    EXPECT_EQ(C().pHScroll->Position(), 0);
    // Left goes down before right is released, so that release has to leave no origin behind as
    // well as open the menu.
    Press(Qt::LeftButton, {100, 100});
    Release(Qt::RightButton, {100, 100});
    EXPECT_EQ(W().DragOrigin(), QPoint(-1, -1));
    EXPECT_TRUE(C().PopupMenu1->isVisible());
    C().PopupMenu1->close();
}

TEST_F(Panning, ImageSitsOnePixelLowUntilTheVerticalPositionFirstChanges) {
    Cropped();
    EXPECT_EQ(C().iPic->pos(), QPoint(0, 1));
    // The detour through 10 is needed: the position is already 0, and setting 0 again would be no
    // change.
    C().pVScroll->SetPosition(10);
    C().pVScroll->SetPosition(0);
    EXPECT_EQ(C().iPic->pos(), QPoint(0, 0));
}

}  // namespace

namespace {

TEST_F(Panning, AMoveWithoutAButtonLeavesTheScrolledPictureWhereItIs) {
    Cropped();
    // Both positions start away from 0, so a stray drag in either direction would show instead of
    // being hidden by the stop at the end.
    C().pHScroll->SetPosition(200);
    C().pVScroll->SetPosition(100);
    Move({50, 50});
    Move({300, 200});
    EXPECT_EQ(C().pHScroll->Position(), 200);
    EXPECT_EQ(C().pVScroll->Position(), 100);
    EXPECT_EQ(C().iPic->pos(), QPoint(-200, -100));
}

}  // namespace
