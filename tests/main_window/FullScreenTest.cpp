// The picture alone on the whole screen, and back to the window as it was.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "platform/widgets/FullScreenView.h"

namespace {

class FullScreen : public testsupport::WindowFixture {
protected:
    platform::TFullScreenView* View() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<platform::TFullScreenView*>(w); v != nullptr && v->isVisible()) return v;
        return nullptr;
    }
};

TEST_F(FullScreen, F11ShowsThePictureAloneAndStepsAndEscapeComesBack) {
    AddPictures({{"eq1.bmp", 1600, 900}, {"eq2.bmp", 200, 100}, {"eq3\nline.bmp", 300, 200}});
    Start();
    W().resize(700, 520);
    C().cFile->setFocus();
    const QRect before = W().geometry();
    QTest::keyClick(&W(), Qt::Key_F11);
    platform::TFullScreenView* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->size() == QSize(800, 600); }));
    EXPECT_TRUE(view->isFullScreen());
    EXPECT_EQ(view->accessibleName(), "eq1.bmp");
    // Scaled to fit the 800x600 screen, keeping its shape.
    EXPECT_EQ(view->PictureRect(), QRect(0, 75, 800, 450));
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(C().cFile->ItemIndex(), 1);
    EXPECT_EQ(view->accessibleName(), "eq2.bmp");
    // Never enlarged past its own size, unless asked.
    EXPECT_EQ(view->PictureRect(), QRect(300, 250, 200, 100));
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_EQ(view->PictureRect().size(), QSize(250, 125));
    QTest::keyClick(view, Qt::Key_Minus);
    EXPECT_EQ(view->PictureRect().size(), QSize(200, 100));
    for (const auto& [key, index] : {std::pair{Qt::Key_End, 2}, {Qt::Key_Backspace, 1}, {Qt::Key_Home, 0},
                                     {Qt::Key_Space, 1}, {Qt::Key_Left, 0}}) {
        QTest::keyClick(view, key);
        EXPECT_EQ(C().cFile->ItemIndex(), index) << testsupport::KeyName(key);
        // A name is heard on one line, its control characters as their symbols.
        if (index == 2) {
            EXPECT_EQ(view->accessibleName(), QString::fromUtf8("eq3\u240Aline.bmp"));
        }
    }
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_EQ(C().cFile->ItemIndex(), 1);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(W().geometry(), before);  // the window as it was, at the picture last shown
    EXPECT_EQ(C().cFile->ItemIndex(), 1);
    EXPECT_EQ(C().iPic->Picture().width(), 200);
    // A double click on the picture goes there too, and F11 leaves.
    QTest::mouseDClick(C().iPic, Qt::LeftButton);
    ASSERT_NE(View(), nullptr);
    QTest::keyClick(View(), Qt::Key_F11);
    EXPECT_EQ(View(), nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FullScreen, AShiftDragChoosesARegionInThePicturesPixelsThatCtrlCCopiesAlone) {
    AddPictures({{"eq000001.bmp", 1600, 900}, {"eq000002.bmp", 200, 100}});
    Start();
    QTest::keyClick(&W(), Qt::Key_F11);
    platform::TFullScreenView* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->size() == QSize(800, 600); }));
    ASSERT_EQ(view->PictureRect(), QRect(0, 75, 800, 450));  // half its size
    const QRect before = view->PictureRect();
    QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(419, 254));
    QTest::mouseMove(view, QPoint(100, 125));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 125));
    // Each view pixel two of the picture's: (100, 50) of the picture to (838, 358).
    EXPECT_EQ(view->Region(), QRect(200, 100, 639, 259));
    EXPECT_EQ(view->PictureRect(), before);  // it chose, it did not move the picture
    EXPECT_EQ(C().iPic->Region(), view->Region());  // one region, the window's too
    EXPECT_EQ(view->accessibleDescription(), QString::fromUtf8("Region 639 \xc3\x97 259"));
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view->Region(), QRect(200, 100, 649, 259));
    EXPECT_EQ(C().cFile->ItemIndex(), 0);  // not a step
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* got = QApplication::clipboard()->mimeData();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(qvariant_cast<QImage>(got->imageData()).size(), QSize(649, 259));
    EXPECT_EQ(C().Status->SimpleText(), QString::fromUtf8(" Copied 649 \xc3\x97 259 of eq000001.bmp."));
    // The first Escape lets the region go, the next leaves.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(view->Region().isEmpty());
    EXPECT_TRUE(C().iPic->Region().isEmpty());
    ASSERT_EQ(View(), view);
    // A click lets one go, and so does another picture.
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(view->Region(), QRect(0, 0, 1590, 900));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_TRUE(view->Region().isEmpty());
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(C().cFile->ItemIndex(), 1);
    EXPECT_TRUE(view->Region().isEmpty());
    EXPECT_TRUE(C().iPic->Region().isEmpty());
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(View(), nullptr);
}

TEST_F(FullScreen, TheCursorHidesWhenTheMouseRestsAndComesBackWhenItMoves) {
    AddPictures({{"eq1.bmp", 200, 100}});
    Start();
    QTest::keyClick(&W(), Qt::Key_F11);
    platform::TFullScreenView* view = View();
    ASSERT_NE(view, nullptr);
    view->SetCursorSleep(1);  // the condition is what is waited for, not the time
    QTest::mouseMove(view, QPoint(50, 50));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->cursor().shape() == Qt::BlankCursor; }));
    QTest::mouseMove(view, QPoint(60, 60));
    EXPECT_NE(view->cursor().shape(), Qt::BlankCursor);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_NE(view->cursor().shape(), Qt::BlankCursor);
}

TEST_F(FullScreen, WithNothingSelectedThereIsNothingToShow) {
    Start(false);
    QTest::keyClick(&W(), Qt::Key_F11);
    EXPECT_EQ(View(), nullptr);
}

TEST_F(FullScreen, WithNoPictureLoadedF11AndADoubleClickDoNothing) {
    // Listed and selected, but it never loaded: there is no previous picture to keep.
    AddFile("eq1.bmp", "this is no picture at all");
    Start();
    ASSERT_EQ(C().cFile->ItemIndex(), 0);
    ASSERT_TRUE(C().iPic->Picture().isNull());
    const std::size_t boxes = dialogs.messages.size();
    const QRect before = W().geometry();
    QTest::keyClick(&W(), Qt::Key_F11);
    QTest::mouseDClick(C().iPic, Qt::LeftButton);
    EXPECT_EQ(View(), nullptr);
    EXPECT_TRUE(W().isActiveWindow());
    EXPECT_EQ(W().geometry(), before);
    EXPECT_EQ(dialogs.messages.size(), boxes);
}

}  // namespace

namespace {

class FullScreenZoom : public testsupport::WindowFixture {
protected:
    platform::TFullScreenView* Enter() {
        QTest::keyClick(&W(), Qt::Key_F11);
        platform::TFullScreenView* view = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<platform::TFullScreenView*>(w); v != nullptr && v->isVisible()) view = v;
        if (view != nullptr && QTest::qWaitForWindowActive(view) &&
            QTest::qWaitFor([&] { return view->size() == QSize(800, 600); }))
            return view;
        return nullptr;
    }
    static void CtrlWheel(QWidget* view, QPoint at, int delta) {
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
    }
};

TEST_F(FullScreenZoom, OneShowsTheOwnSizeAboutThePointerAndADragPansItWithinItsEdges) {
    AddPictures({{"eq1.bmp", 1600, 900}, {"eq2.bmp", 200, 100}});
    Start();
    platform::TFullScreenView* view = Enter();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->PictureRect(), QRect(0, 75, 800, 450));
    QCursor::setPos(view->mapToGlobal(QPoint(200, 300)));
    QTest::keyClick(view, Qt::Key_1);
    // The picture's point at (400, 450) was under the pointer, and is still.
    EXPECT_EQ(view->PictureRect(), QRect(-200, -150, 1600, 900));
    EXPECT_EQ(view->Notice(), "100%");
    EXPECT_EQ(view->accessibleDescription(), "100%");  // what a screen reader hears

    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseMove(view, QPoint(300, 250));
    EXPECT_EQ(view->PictureRect().topLeft(), QPoint(-300, -200));
    // Past an edge the picture stops, and coming back loses nothing.
    QTest::mouseMove(view, QPoint(2000, 300));
    EXPECT_EQ(view->PictureRect().topLeft(), QPoint(0, -150));
    QTest::mouseMove(view, QPoint(300, 250));
    EXPECT_EQ(view->PictureRect().topLeft(), QPoint(-300, -200));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(300, 250));
    QTest::mouseMove(view, QPoint(100, 100));
    EXPECT_EQ(view->PictureRect().topLeft(), QPoint(-300, -200));  // no button, no drag

    // Ctrl+arrows move it by an eighth of the screen; plain arrows still step.
    QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(view->PictureRect().topLeft(), QPoint(-400, -200));
    QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(view->PictureRect().topLeft(), QPoint(-400, -125));
    for (int i = 0; i < 8; ++i) QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(view->PictureRect().topLeft(), QPoint(-400, -300));
    EXPECT_EQ(C().cFile->ItemIndex(), 0);

    QTest::keyClick(view, Qt::Key_0);
    EXPECT_EQ(view->PictureRect(), QRect(0, 75, 800, 450));
    QTest::keyClick(view, Qt::Key_Escape);
}

TEST_F(FullScreenZoom, CtrlWheelStepsAboutThePointerAndANewPictureIsFittedAgain) {
    AddPictures({{"eq1.bmp", 1600, 900}, {"eq2.bmp", 200, 100}});
    Start();
    platform::TFullScreenView* view = Enter();
    ASSERT_NE(view, nullptr);
    view->SetNoticeTime(1);
    CtrlWheel(view, QPoint(200, 300), 120);  // from fit (50%) to 75%
    EXPECT_DOUBLE_EQ(view->Scale(), 0.75);
    EXPECT_EQ(view->PictureRect(), QRect(-100, -38, 1200, 675));
    EXPECT_EQ(view->accessibleDescription(), "75%");
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->Notice().isEmpty(); }));
    for (int i = 0; i < 20; ++i) CtrlWheel(view, QPoint(400, 300), 120);
    EXPECT_DOUBLE_EQ(view->Scale(), 8.0);  // no further than eight times
    EXPECT_EQ(view->PictureRect().size(), QSize(12800, 7200));
    // Only what the screen shows is drawn: the picture in its middle, at eight times.
    const QImage shown = view->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(800, 600));
    const QPoint start = view->PictureRect().topLeft();
    const QPoint under((400 - start.x()) / 8, (300 - start.y()) / 8);
    EXPECT_EQ(shown.pixel(400, 300), C().iPic->Picture().pixel(under));
    EXPECT_EQ(shown.pixel(400 + 7 - (400 - start.x()) % 8, 300), C().iPic->Picture().pixel(under));
    CtrlWheel(view, QPoint(400, 300), -120);
    EXPECT_DOUBLE_EQ(view->Scale(), 6.0);
    EXPECT_EQ(view->accessibleDescription(), "600%");
    // The plain wheel still steps, and the next picture is fitted.
    QWheelEvent wheel(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_EQ(C().cFile->ItemIndex(), 1);
    EXPECT_EQ(view->PictureRect(), QRect(300, 250, 200, 100));
    EXPECT_DOUBLE_EQ(view->Zoom(), 1.0);
    // Smaller than the screen, zoomed pictures stay centred.
    CtrlWheel(view, QPoint(10, 10), 120);
    EXPECT_EQ(view->PictureRect(), QRect(250, 225, 300, 150));
    QTest::keyClick(view, Qt::Key_Escape);
}

}  // namespace
