// The picture alone on the whole screen, and back to the window as it was.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "platform/widgets/FullScreenView.h"
#include "platform/widgets/GalleryView.h"
#include "settings/SettingsLayout.h"
#include "tests/support/StoreHelpers.h"
#include "tools/bmpwriter/MakeBmp.h"

namespace {

class FullScreen : public testsupport::WindowFixture {
protected:
    platform::FullScreenView* View() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<platform::FullScreenView*>(w); v != nullptr && v->isVisible()) return v;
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
    platform::FullScreenView* view = View();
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
    platform::FullScreenView* view = View();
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
    platform::FullScreenView* view = View();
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
    platform::FullScreenView* Enter() {
        QTest::keyClick(&W(), Qt::Key_F11);
        platform::FullScreenView* view = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<platform::FullScreenView*>(w); v != nullptr && v->isVisible()) view = v;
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
    platform::FullScreenView* view = Enter();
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
    platform::FullScreenView* view = Enter();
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

namespace {

using namespace std::chrono_literals;
using platform::RegRoot;
using testsupport::GetValue;
using testsupport::PutValue;

// The slideshow's timer is driven by its hook: the rules are checked step by
// step, and the time itself as the interval the timer was set to.
class Slideshow : public FullScreen {
protected:
    void StartWith(int pictures) {
        std::vector<testsupport::Shot> shots;
        for (int i = 1; i <= pictures; ++i) shots.push_back({QStringLiteral("eq%1.bmp").arg(i), 100 + i, 80});
        AddPictures(shots);
        Start();
    }
    // The full screen that F5 brought, playing.
    platform::FullScreenView* F5(QWidget* on) {
        // A key of the window's reaches it once the window is active again.
        if (!QTest::qWaitForWindowActive(&W())) return nullptr;
        QTest::keyClick(on, Qt::Key_F5);
        platform::FullScreenView* view = View();
        if (view == nullptr || !QTest::qWaitForWindowActive(view)) return nullptr;
        return view;
    }
    QString Stored() { return GetValue(RegRoot::User, settings::kOptionsKey, "SlideSeconds"); }
};

TEST_F(Slideshow, F5PlaysFromTheShownPictureToTheLastAndStopsThereInFullScreen) {
    StartWith(4);
    C().bNext->click();  // the second is shown
    platform::FullScreenView* view = F5(&W());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isFullScreen());
    EXPECT_TRUE(view->Playing());
    EXPECT_EQ(view->PlayInterval(), 5s);  // nothing stored: five seconds
    EXPECT_EQ(view->accessibleName(), "eq2.bmp");
    EXPECT_EQ(view->Notice(), "Slideshow: a picture every 5 seconds");
    EXPECT_EQ(view->accessibleDescription(), view->Notice());  // what a screen reader hears
    for (const int index : {2, 3}) {
        view->PlayTickForTests();
        EXPECT_EQ(C().cFile->ItemIndex(), index);
        // Each picture is heard by its name and shown, as a step by hand is.
        EXPECT_EQ(view->accessibleName(), QStringLiteral("eq%1.bmp").arg(index + 1));
        EXPECT_EQ(C().iPic->Picture().width(), 101 + index);
        EXPECT_EQ(view->PictureRect().size(), QSize(101 + index, 80));
        EXPECT_TRUE(view->Playing());
    }
    // At the last picture the next turn of the timer ends it, in full screen.
    view->PlayTickForTests();
    EXPECT_FALSE(view->Playing());
    EXPECT_EQ(C().cFile->ItemIndex(), 3);
    EXPECT_EQ(View(), view);
    EXPECT_EQ(view->accessibleName(), "eq4.bmp");
    EXPECT_EQ(view->Notice(), "Slideshow ended");
    // Stopped, + zooms again.
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_EQ(view->PictureRect().size(), QSize(130, 100));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(View(), nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Slideshow, F5PlaysFromTheGalleryAndFromFullScreenAndLeavingEndsIt) {
    StartWith(5);
    // From the gallery: its current thumbnail.
    QTest::keyClick(&W(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(W().GalleryShown());
    QTest::keyClick(W().GalleryForTests(), Qt::Key_End);
    ASSERT_TRUE(QTest::qWaitFor([&] { return C().cFile->ItemIndex() == 4; }));
    QTest::keyClick(W().GalleryForTests(), Qt::Key_Left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return C().cFile->ItemIndex() == 3; }));
    platform::FullScreenView* view = F5(W().GalleryForTests());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->Playing());
    EXPECT_EQ(view->accessibleName(), "eq4.bmp");
    // Escape ends the show with full screen, back to the gallery at the picture reached.
    view->PlayTickForTests();
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(View(), nullptr);
    EXPECT_FALSE(view->Playing());
    EXPECT_TRUE(W().GalleryShown());
    EXPECT_EQ(W().GalleryForTests()->currentIndex().row(), 4);

    // From full screen, where the user stepped to.
    C().bFirst->click();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&W()));
    QTest::keyClick(&W(), Qt::Key_F11);
    view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_FALSE(view->Playing());
    QTest::keyClick(view, Qt::Key_F5);
    EXPECT_TRUE(view->Playing());
    view->PlayTickForTests();
    EXPECT_EQ(C().cFile->ItemIndex(), 2);
    EXPECT_EQ(view->accessibleName(), "eq3.bmp");
    QTest::keyClick(view, Qt::Key_F11);
    EXPECT_FALSE(view->Playing());
    EXPECT_EQ(View(), nullptr);
    // Nothing to show, nothing to play.
    C().cFile->SetItemIndex(-1);
    W().cFileChange();
    QTest::keyClick(&W(), Qt::Key_F5);
    EXPECT_EQ(View(), nullptr);
}

TEST_F(Slideshow, PlusAndMinusSetItsPaceWithinBoundsAndTheSettingsKeepIt) {
    StartWith(3);
    PutValue(RegRoot::User, settings::kOptionsKey, "SlideSeconds", "58");
    platform::FullScreenView* view = F5(&W());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->PlayInterval(), 58s);
    const QRect fitted = view->PictureRect();
    // + waits a second longer, up to a minute, and zooms nothing meanwhile.
    for (const auto& [key, seconds, stored] :
         {std::tuple{Qt::Key_Plus, 59s, "59"}, {Qt::Key_Equal, 60s, "60"}, {Qt::Key_Plus, 60s, "60"}}) {
        QTest::keyClick(view, key);
        EXPECT_EQ(view->PlayInterval(), seconds) << testsupport::KeyName(key);
        EXPECT_EQ(Stored(), stored);
        EXPECT_TRUE(view->Playing());
    }
    EXPECT_EQ(view->Notice(), "Slideshow: a picture every 60 seconds");
    EXPECT_EQ(view->PictureRect(), fitted);
    EXPECT_DOUBLE_EQ(view->Zoom(), 1.0);
    // - a second shorter, down to one.
    for (int i = 0; i < 70; ++i) QTest::keyClick(view, Qt::Key_Minus);
    EXPECT_EQ(view->PlayInterval(), 1s);
    EXPECT_EQ(Stored(), "1");
    EXPECT_EQ(view->Notice(), "Slideshow: a picture every second");
    EXPECT_EQ(view->PictureRect(), fitted);
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_EQ(Stored(), "2");
    EXPECT_EQ(C().cFile->ItemIndex(), 0);  // no step came of any of it
    QTest::keyClick(view, Qt::Key_Escape);
    // The next show, in this run or the next, keeps the pace.
    view = F5(&W());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->PlayInterval(), 2s);
    QTest::keyClick(view, Qt::Key_Escape);
    // A stored pace past its bounds plays within them.
    PutValue(RegRoot::User, settings::kOptionsKey, "SlideSeconds", "3600");
    view = F5(&W());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->PlayInterval(), 60s);
    QTest::keyClick(view, Qt::Key_Escape);
}

TEST_F(Slideshow, AKeyAClickOrTheWheelStopsItWhereItIsInFullScreen) {
    StartWith(4);
    const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> hands{
        {"Right", [](QWidget* v) { QTest::keyClick(v, Qt::Key_Right); }},
        {"Space", [](QWidget* v) { QTest::keyClick(v, Qt::Key_Space); }},
        {"a letter", [](QWidget* v) { QTest::keyClick(v, Qt::Key_A); }},
        {"F5", [](QWidget* v) { QTest::keyClick(v, Qt::Key_F5); }},
        {"a click", [](QWidget* v) { QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(400, 300)); }},
        {"a right click", [](QWidget* v) { QTest::mouseClick(v, Qt::RightButton, {}, QPoint(10, 10)); }},
        {"the wheel", [](QWidget* v) {
             QWheelEvent wheel(QPointF(10, 10), v->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(v, &wheel);
         }},
    };
    for (const auto& [what, hand] : hands) {
        C().bFirst->click();
        platform::FullScreenView* view = F5(&W());
        ASSERT_NE(view, nullptr) << what;
        view->PlayTickForTests();
        ASSERT_EQ(C().cFile->ItemIndex(), 1) << what;
        // A modifier alone, as a hand reaching for a key, is no stop.
        QTest::keyClick(view, Qt::Key_Shift);
        EXPECT_TRUE(view->Playing()) << what;
        hand(view);
        EXPECT_FALSE(view->Playing()) << what;
        EXPECT_EQ(view->Notice(), "Slideshow stopped") << what;
        EXPECT_EQ(View(), view) << what;  // still in full screen
        EXPECT_EQ(C().cFile->ItemIndex(), 1) << what;  // the hand did nothing more
        EXPECT_EQ(view->accessibleName(), "eq2.bmp") << what;
        // Stopped, the same keys step again.
        QTest::keyClick(view, Qt::Key_Right);
        EXPECT_EQ(C().cFile->ItemIndex(), 2) << what;
        QTest::keyClick(view, Qt::Key_Escape);
        ASSERT_EQ(View(), nullptr) << what;
    }
}

TEST_F(Slideshow, ScreenshotsArrivingMeanwhileJoinIt) {
    StartWith(2);
    C().bLast->click();
    platform::FullScreenView* view = F5(&W());
    ASSERT_NE(view, nullptr);
    // The game writes one while the last picture shows: the show goes on into it.
    bmpwriter::BmpSpec spec;
    spec.width = 300;
    bmpwriter::WriteBytes(QFile::encodeName(PicDir() + "eq3.bmp").toStdString(), bmpwriter::MakeBmp(spec));
    ASSERT_TRUE(QTest::qWaitFor([&] { return C().cFile->Count() == 3; }, 5000));
    EXPECT_TRUE(view->Playing());
    view->PlayTickForTests();
    EXPECT_EQ(C().cFile->ItemIndex(), 2);
    EXPECT_EQ(view->accessibleName(), "eq3.bmp");
    EXPECT_EQ(C().iPic->Picture().width(), 300);
    EXPECT_TRUE(view->Playing());
    // And ends where the list ends now.
    view->PlayTickForTests();
    EXPECT_FALSE(view->Playing());
    EXPECT_EQ(C().cFile->ItemIndex(), 2);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FullScreen, FollowingNewScreenshotsShowsTheOneArrivingThereToo) {
    AddPictures({{"eq1.bmp", 200, 100}, {"eq2.bmp", 220, 100}});
    Start();
    C().FollowNew1->trigger();
    ASSERT_TRUE(C().FollowNew1->isChecked());
    QTest::keyClick(&W(), Qt::Key_F11);
    platform::FullScreenView* view = View();
    ASSERT_NE(view, nullptr);
    bmpwriter::BmpSpec spec;
    spec.width = 300;
    bmpwriter::WriteBytes(QFile::encodeName(PicDir() + "eq3.bmp").toStdString(), bmpwriter::MakeBmp(spec));
    // The window follows it; what full screen shows is the window's picture,
    // not the one it showed before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return C().cFile->ItemIndex() == 2; }, 20000));
    EXPECT_EQ(C().iPic->Picture().width(), 300);
    EXPECT_EQ(view->accessibleName(), "eq3.bmp");
    EXPECT_EQ(view->PictureRect().width(), 300);
    EXPECT_TRUE(view->isVisible());
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
