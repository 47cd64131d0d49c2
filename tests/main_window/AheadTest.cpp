#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <utime.h>

#include "WindowFixture.h"
#include "game/LaunchOptions.h"
#include "platform/picture/PictureLoader.h"
#include "platform/picture/SmoothScale.h"
#include "settings/SettingsLayout.h"
#include "tests/support/StoreHelpers.h"
#include "tools/bmpwriter/MakeBmp.h"
#include "tools/bmpwriter/RleWriter.h"

namespace {

class Ahead : public testsupport::WindowFixture {
protected:
    // A picture of one colour, with a stripe of another so that a scaled copy
    // has edges to smooth.
    void Write(const QString& name, std::uint32_t colour, int w = 320, int h = 200) {
        bmpwriter::BmpSpec s;
        s.width = w;
        s.height = h;
        s.pixel = [colour](int x, int) { return x % 37 < 5 ? 0xFFFFFFu : colour; };
        bmpwriter::WriteBytes(QFile::encodeName(PicDir() + name).toStdString(), bmpwriter::MakeBmp(s));
    }
    platform::PictureAhead& A() { return W().AheadForTests(); }
    int Prepared() { return A().PreparedTaken(); }
    QImage ViewGrab() { return C().iPic->grab().toImage(); }
    QByteArray PathOf(const QString& name) const { return QFile::encodeName(PicDir() + name); }
    // Gives the file a modification time that certainly differs, at the same size.
    void Touch(const QString& name) {
        struct stat st {};
        ASSERT_EQ(::stat(PathOf(name).constData(), &st), 0);
        const utimbuf later{st.st_atime, st.st_mtime + 10};
        ASSERT_EQ(::utime(PathOf(name).constData(), &later), 0);
    }
};

std::uint32_t ColourAt(const QImage& picture) { return picture.pixel(10, 10) & 0xFFFFFF; }

TEST_F(Ahead, StepsOnInTheirDirectionFindTheNeighbourReadyAndShowWhatALoadWould) {
    // Larger than the view, so that each is shown scaled.
    Write("eq1.bmp", 0xFF0000, 640, 400);
    Write("eq2.bmp", 0x00FF00, 640, 400);
    Write("eq3.bmp", 0x0000FF, 640, 400);
    Start();
    A().WaitIdle();
    C().bNext->click();
    EXPECT_EQ(Prepared(), 1);
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0x00FF00u);
    EXPECT_EQ(C().Label1->text(), "&Picture: (640x400)");
    // The view as prepared, against the same picture scaled here and now.
    const int scaled = C().iPic->ScaleCount();
    const QImage prepared = ViewGrab();
    EXPECT_EQ(C().iPic->ScaleCount(), scaled);
    C().iPic->SetPicture(C().iPic->Picture());
    EXPECT_EQ(ViewGrab(), prepared);
    EXPECT_EQ(C().iPic->ScaleCount(), scaled + 1);

    A().WaitIdle();
    C().bNext->click();
    EXPECT_EQ(Prepared(), 2);
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0x0000FFu);
    // At the end the one before is made ready, and Back takes it.
    A().WaitIdle();
    C().bBack->click();
    EXPECT_EQ(Prepared(), 3);
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0x00FF00u);
    A().WaitIdle();
    C().bBack->click();
    EXPECT_EQ(Prepared(), 4);
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0xFF0000u);
    EXPECT_TRUE(dialogs.messages.empty());
}

// What a step needs of a neighbour the view shows scaled is its scaled view:
// that alone is kept, the step takes it as it is, and the window holds no
// picture's pixels until something asks for them; they are then read again,
// and are what the view was made from. Shown as it is (cropped), the
// neighbour is kept whole. Either way the step maps no new block and shows
// what a load and a scale here and now would.
TEST_F(Ahead, AScaledNeighbourIsKeptAsItsViewAloneAndTheStepHoldsNoPicture) {
    const std::size_t picture = std::size_t(1024) * 768 * 4;
    const struct {
        const char* name;
        bool scaled;
        std::size_t held;  // pixel bytes mapped once the neighbour is ready, before each step
        std::size_t after;  // the same after the step, until the picture is asked for
    } rows[] = {{"scaled", true, picture, 0}, {"cropped", false, 2 * picture, 2 * picture}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Pictures the tests before left held (the clipboard's) are not this walk's.
        const std::size_t elsewhere = platform::MappedPixelBytesForTests() - platform::SparePixelBytesForTests();
        Write("eq1.bmp", 0xFF0000, 1024, 768);
        Write("eq2.bmp", 0x00FF00, 1024, 768);
        Write("eq3.bmp", 0x0000FF, 1024, 768);
        if (!row.scaled) testsupport::PutValue(platform::RegRoot::User, settings::kOptionsKey, "Crop", "1");
        Start();
        ASSERT_EQ(!C().iPic->ScaledSize().isEmpty(), row.scaled);
        for (int step = 1; step <= 2; ++step) {
            A().WaitIdle();
            // The first picture was shown whole, and the second asked for below.
            EXPECT_EQ(platform::MappedPixelBytesForTests() - elsewhere, row.held);
            const int mapped = platform::PoolBlocksMappedForTests();
            const int prepared = Prepared();
            const int scaledBefore = C().iPic->ScaleCount();
            C().bNext->click();
            EXPECT_EQ(Prepared(), prepared + 1);
            EXPECT_EQ(platform::PoolBlocksMappedForTests(), mapped) << "the step took new memory";
            EXPECT_EQ(C().iPic->PictureHeld(), !row.scaled);
            const QImage shown = ViewGrab();
            EXPECT_EQ(C().iPic->ScaleCount(), scaledBefore) << "the view was scaled on the step";
            EXPECT_EQ(C().iPic->PictureHeld(), !row.scaled) << "the paint read the picture";
            A().WaitIdle();
            EXPECT_EQ(platform::MappedPixelBytesForTests() - elsewhere, row.after);
            const QImage whole = C().iPic->Picture();
            EXPECT_EQ(whole.size(), QSize(1024, 768));
            EXPECT_EQ(ColourAt(whole), step == 1 ? 0x00FF00u : 0x0000FFu);
            C().iPic->SetPicture(whole);
            EXPECT_EQ(ViewGrab(), shown);
        }
        EXPECT_TRUE(dialogs.messages.empty());
        Stop();
    }
}

// A step to a picture shown as its view alone holds no pixels of it, but
// whatever wants the picture gets it whole and exact, read again from its
// file: Ctrl+C, a region's copy, Scale off, and a window laid out anew.
TEST_F(Ahead, AfterAStepToAScaledViewTheWholePictureIsReadAgainWhenAskedFor) {
    for (const char* name : {"eq1.bmp", "eq2.bmp", "eq3.bmp", "eq4.bmp"}) Write(name, 0x102030u * std::uint32_t(name[2] - '0'), 1024, 768);
    Start();
    const auto whole = [&](const char* name) { return platform::LoadPicture(PathOf(name)); };
    const auto copied = [] {
        const QMimeData* got = QApplication::clipboard()->mimeData();
        return got != nullptr && got->hasImage() ? qvariant_cast<QImage>(got->imageData()).convertToFormat(QImage::Format_RGB32)
                                                 : QImage();
    };
    ASSERT_FALSE(C().iPic->ScaledSize().isEmpty());
    A().WaitIdle();
    C().bNext->click();
    ASSERT_FALSE(C().iPic->PictureHeld());
    QApplication::clipboard()->clear();
    QTest::keyClick(C().cFile, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copied(), whole("eq2.bmp"));

    A().WaitIdle();
    C().bNext->click();
    ASSERT_FALSE(C().iPic->PictureHeld());
    C().iPic->SetRegion(QRect(100, 50, 300, 200));
    QApplication::clipboard()->clear();
    QTest::keyClick(C().cFile, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copied(), whole("eq3.bmp").copy(100, 50, 300, 200));

    A().WaitIdle();
    C().bNext->click();
    ASSERT_FALSE(C().iPic->PictureHeld());
    const QImage view = ViewGrab();
    C().xScale->click();  // off: the picture as it is, read for its paint
    EXPECT_EQ(ViewGrab().convertToFormat(QImage::Format_RGB32),
              whole("eq4.bmp").copy(QRect(QPoint(0, 0), C().iPic->size())));
    EXPECT_TRUE(C().iPic->PictureHeld());
    EXPECT_EQ(C().iPic->Picture(), whole("eq4.bmp"));
    C().xScale->click();  // on again: the same view as before
    EXPECT_EQ(ViewGrab(), view);
    EXPECT_TRUE(dialogs.messages.empty());
}

// A jump (a click far off) to a picture the view shows scaled reads its rows
// straight into the view: no block is mapped and none is left as the spare,
// and the neighbour prepared as its view alone needs none either. Kept whole
// (cropped), the jump decodes into new memory and the neighbour into the spare.
TEST_F(Ahead, AJumpToAScaledPictureAndItsNeighbourHoldNoPictureBlock) {
    const std::size_t picture = std::size_t(1024) * 768 * 4;
    const struct {
        const char* name;
        bool scaled;
        std::size_t held;
    } rows[] = {{"scaled", true, 0}, {"cropped", false, 2 * picture}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t elsewhere = platform::MappedPixelBytesForTests() - platform::SparePixelBytesForTests();
        for (const char* name : {"eq1.bmp", "eq2.bmp", "eq3.bmp", "eq4.bmp", "eq5.bmp"}) Write(name, 0xFF0000, 1024, 768);
        if (!row.scaled) testsupport::PutValue(platform::RegRoot::User, settings::kOptionsKey, "Crop", "1");
        Start();
        ASSERT_EQ(!C().iPic->ScaledSize().isEmpty(), row.scaled);
        A().WaitIdle();
        ClickListRow(3);
        ASSERT_EQ(C().cFile->ItemIndex(), 3);
        EXPECT_EQ(C().iPic->PictureHeld(), !row.scaled);
        A().WaitIdle();
        EXPECT_EQ(platform::SparePixelBytesForTests(), 0u);
        EXPECT_EQ(platform::MappedPixelBytesForTests() - elsewhere, row.held);
        // The step finds the neighbour prepared, as ever.
        const int prepared = Prepared();
        C().bNext->click();
        EXPECT_EQ(Prepared(), prepared + 1);
        EXPECT_TRUE(dialogs.messages.empty());
        Stop();
    }
}

// A neighbour prepared as its scaled view is taken as that view alone when
// the view asks for that size, and is SmoothScaled of the whole picture; a
// view of another size, or none, has the picture read again and whole.
TEST_F(Ahead, APreparedViewIsTakenAloneOnlyAtTheSizeTheViewAsks) {
    const struct {
        const char* name;
        QSize view;  // what the view asks for a picture of the prepared size
        bool alone;
    } rows[] = {{"the size prepared", {100, 75}, true}, {"another size", {200, 150}, true},
                {"as it is", {}, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Write("eq2.bmp", 0x00FF00, 1024, 768);
        const QImage whole = platform::LoadPicture(PathOf("eq2.bmp"));
        platform::PictureAhead ahead;
        ahead.Prepare(PathOf("eq2.bmp"), QSize(1024, 768), QSize(100, 75));
        ahead.WaitIdle();
        const QSize view = row.view;
        const auto picture = ahead.Take(PathOf("eq2.bmp"), [view](QSize) { return view; });
        EXPECT_EQ(picture.size, QSize(1024, 768));
        EXPECT_EQ(picture.full.isNull(), row.alone);
        EXPECT_EQ(ahead.PreparedTaken(), row.view == QSize(100, 75) ? 1 : 0);
        if (row.alone) {
            EXPECT_EQ(picture.scaled, platform::SmoothScaled(whole, row.view));
        } else {
            EXPECT_EQ(picture.full, whole);
            EXPECT_TRUE(picture.scaled.isNull());
        }
    }
}

TEST_F(Ahead, APictureChangedAfterItWasPreparedIsReadAgain) {
    Write("eq1.bmp", 0xFF0000);
    Write("eq2.bmp", 0x00FF00);
    Start();
    A().WaitIdle();
    Write("eq2.bmp", 0xFFFF00);
    Touch("eq2.bmp");
    C().bNext->click();
    EXPECT_EQ(Prepared(), 0);
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0xFFFF00u);
}

TEST_F(Ahead, ANeighbourOfAnotherSizeIsNotKept) {
    Write("eq1.bmp", 0xFF0000);
    Write("eq2.bmp", 0x00FF00, 300, 180);
    Start();
    A().WaitIdle();
    C().bNext->click();
    EXPECT_EQ(Prepared(), 0);
    EXPECT_EQ(C().iPic->Picture().size(), QSize(300, 180));
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0x00FF00u);
}

// Stepped from two big pictures to a small one at the end of the list, whose
// neighbour is big again: nothing of the big ones' size stays in memory.
TEST_F(Ahead, ABigPictureSteppedPastLeavesNoMemoryOfItsSize) {
    Write("eq1.bmp", 0xFF0000, 640, 400);
    Write("eq2.bmp", 0x00FF00, 640, 400);
    Write("eq3.bmp", 0x0000FF);
    Start();
    for (int step = 0; step < 2; ++step) {
        A().WaitIdle();
        C().bNext->click();
    }
    A().WaitIdle();
    ASSERT_EQ(C().iPic->Picture().size(), QSize(320, 200));
    EXPECT_EQ(Prepared(), 1);  // eq2 only: eq3 and then eq2 are of another size than the one shown
    EXPECT_LE(platform::SparePixelBytesForTests(), std::size_t(320) * 200 * 4);
}

// Past 64 MiB of pixels a second picture is not kept beside the shown one:
// its neighbour is decoded when the step comes, and no spare stays between.
TEST_F(Ahead, ANeighbourTooBigToKeepBesideTheShownIsDecodedByTheStep) {
    for (const auto& [name, colour] : {std::pair{"eq1.bmp", 0xFF0000u}, std::pair{"eq2.bmp", 0x00FF00u}}) {
        bmpwriter::BmpSpec s;
        s.width = 4096;
        s.height = 4097;
        s.bitCount = 8;
        s.compression = 1;
        s.palette = {0x000000, colour};
        s.pixel = [](int, int) { return 1u; };
        bmpwriter::WriteBytes(PathOf(QString::fromLatin1(name)).toStdString(), bmpwriter::MakeRleBmp(s));
    }
    Start();
    A().WaitIdle();
    ASSERT_EQ(ColourAt(C().iPic->Picture()), 0xFF0000u);
    EXPECT_EQ(platform::SparePixelBytesForTests(), 0u);
    C().bNext->click();
    EXPECT_EQ(Prepared(), 0);
    EXPECT_EQ(C().iPic->Picture().size(), QSize(4096, 4097));
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0x00FF00u);
    A().WaitIdle();
    EXPECT_EQ(platform::SparePixelBytesForTests(), 0u);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Ahead, AFileThatFailsGivesItsErrorWhenTheUserReachesIt) {
    Write("eq1.bmp", 0xFF0000);
    AddFile("eq2.bmp", "this is no picture at all");
    Start();
    A().WaitIdle();
    EXPECT_TRUE(dialogs.messages.empty());
    C().bNext->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Bitmap image is not valid.");
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0xFF0000u);  // the view keeps the previous picture
}

TEST_F(Ahead, AnyOtherCommandLetsTheWorkAheadGo) {
    Write("eq1.bmp", 0xFF0000);
    Write("eq2.bmp", 0x00FF00);
    Start();
    A().WaitIdle();
    C().xScale->click();
    C().bNext->click();
    EXPECT_EQ(Prepared(), 0);
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0x00FF00u);
}

// The rule holds however a command is given: a key, the menu, full screen.
TEST_F(Ahead, EveryWayOfGivingACommandKeepsItsRule) {
    struct Way {
        const char* name;
        std::function<void()> give;  // then Next is pressed
        int prepared;                      // pictures taken ready after it
    };
    const Way ways[] = {
        {"Right, a step", [this] { QTest::keyClick(&W(), Qt::Key_Right); }, 1},
        {"Ctrl+C, a copy of the shown picture",
         [this] { QTest::keyClick(C().cFile, Qt::Key_C, Qt::ControlModifier); }, 1},
        {"the Delete key, answered No",
         [this] { QTest::keyClick(C().cFile, Qt::Key_Delete); }, 0},
        {"the menu's Edit", [this] { C().Edit1->trigger(); }, 0},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Write("eq1.bmp", 0xFF0000);
        Write("eq2.bmp", 0x00FF00);
        Write("eq3.bmp", 0x0000FF);
        Start();
        A().WaitIdle();
        const int before = Prepared();
        way.give();
        A().WaitIdle();
        if (C().cFile->ItemIndex() == 0) C().bNext->click();
        EXPECT_EQ(Prepared() - before, way.prepared);
        EXPECT_EQ(ColourAt(C().iPic->Picture()), 0x00FF00u);
        Stop();
    }
}

// The start finds the first picture as the window will and decodes it, at
// whatever size, while the window is made; the window then shows it as a
// load would, and the rest goes on as at any start.
TEST_F(Ahead, TheStartFindsTheFirstPictureAheadAndTheWindowShowsIt) {
    Write("eq2.bmp", 0x00FF00);
    Write("EQ10.bmp", 0x0000FF);
    Write("eq1.bmp", 0xFF0000, 400, 300);
    Write("notes.bmp", 0xFFFFFF);
    game::LaunchMode = game::lmPath;
    game::LaunchPath = game_;
    const QByteArray folder = main_window::TfMain::ExpectedPictureFolder();
    EXPECT_EQ(folder, QFile::encodeName(PicDir()));
    EXPECT_EQ(main_window::TfMain::FirstPictureIn(folder), PathOf("eq1.bmp"));
    StartWithFirstAhead();
    EXPECT_EQ(Prepared(), 1);
    EXPECT_EQ(C().iPic->Picture().size(), QSize(400, 300));
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0xFF0000u);
    EXPECT_EQ(C().Label1->text(), "&Picture: (400x300)");
    EXPECT_EQ(C().cFile->ItemIndex(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
    // And the next one is made ready behind it, as after any picture.
    A().WaitIdle();
    C().bNext->click();
    EXPECT_EQ(Prepared(), 1);  // of another size: not kept
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0x0000FFu);
}

// The stored crop turns the check box as the first activation reads it,
// which lets ordinary work ahead go, but not the picture it is about to show.
TEST_F(Ahead, TheStartsPictureOutlastsWhatTheFirstActivationSetsUp) {
    Write("eq1.bmp", 0xFF0000);
    testsupport::PutValue(platform::RegRoot::User, settings::kOptionsKey, "Crop", "1");
    StartWithFirstAhead();
    EXPECT_FALSE(C().xScale->isChecked());
    EXPECT_EQ(Prepared(), 1);
    EXPECT_EQ(ColourAt(C().iPic->Picture()), 0xFF0000u);
}

// A picture decoded at the start that the window does not list is let go
// once the first activation is over.
TEST_F(Ahead, AStartsPictureTheWindowDoesNotShowIsLetGo) {
    Write("shot.bmp", 0xFF0000);
    StartWithFirstAhead(&main_window::TfMain::ExpectedPictureFolder, [this](const QByteArray&) { return PathOf("shot.bmp"); });
    EXPECT_EQ(C().cFile->Count(), 0);
    A().Take(PathOf("shot.bmp"));
    EXPECT_EQ(Prepared(), 0);
}

// Where the window would have to ask (no folder given, none stored or
// registered), the start expects nothing and asks nothing.
TEST_F(Ahead, NoFolderToFindMeansNoPictureExpectedAndNoQuestion) {
    Write("eq1.bmp", 0xFF0000);
    game::LaunchMode = game::lmDefault;
    game::LaunchPath.clear();
    EXPECT_TRUE(main_window::TfMain::ExpectedPictureFolder().isEmpty());
    EXPECT_TRUE(dialogs.folders.empty());
    game::LaunchMode = game::lmPath;
    game::LaunchPath = game_ + "/nowhere";
    EXPECT_TRUE(main_window::TfMain::ExpectedPictureFolder().isEmpty());
    QFile::remove(PicDir() + "eq1.bmp");
    EXPECT_TRUE(main_window::TfMain::FirstPictureIn(QFile::encodeName(PicDir())).isEmpty());  // none in it
    EXPECT_TRUE(dialogs.folders.empty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Ahead, AFirstPictureChangedBeforeItIsShownIsReadAgain) {
    Write("eq1.bmp", 0xFF0000);
    main_window::StartWork start({[this] { return QFile::encodeName(PicDir()); }, [](const QByteArray& folder) { return folder + "eq1.bmp"; }});
    main_window::StartWork::Located located = std::move(start).WaitForSearch();
    platform::PictureAhead& ahead = located.Ahead();
    ahead.WaitIdle();
    Write("eq1.bmp", 0xFFFF00);
    Touch("eq1.bmp");
    const auto picture = ahead.Take(PathOf("eq1.bmp"));
    EXPECT_EQ(ahead.PreparedTaken(), 0);
    EXPECT_EQ(ColourAt(picture.full), 0xFFFF00u);
}

// Copies that keep times (cp -p, rsync -t, an archive unpacked) give another
// picture the old one's size and modification time to the nanosecond; what
// tells them apart is the file itself, or the change time no one can set.
TEST_F(Ahead, AnotherPictureWithTheSameSizeAndTimesIsReadAgain) {
    const auto timesOf = [this](const QString& name) {
        struct stat st {};
        EXPECT_EQ(::stat(PathOf(name).constData(), &st), 0);
        return st;
    };
    const auto putTimes = [this](const QString& name, const struct stat& from) {
        const timespec times[2] = {from.st_atim, from.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, PathOf(name).constData(), times, 0), 0);
    };
    const struct {
        const char* name;
        std::function<void()> change;
        bool samePicture;
    } rows[] = {
        {"left as it was", [] {}, true},
        {"another file put in its place (rsync -t)",
         [&] {
             const struct stat old = timesOf("eq2.bmp");
             Write("eq2.bmp.part", 0xFFFF00);
             putTimes("eq2.bmp.part", old);
             ASSERT_EQ(::rename(PathOf("eq2.bmp.part").constData(), PathOf("eq2.bmp").constData()), 0);
         },
         false},
        {"rewritten in place, its times put back (cp -p)",
         [&] {
             const struct stat old = timesOf("eq2.bmp");
             // Rewritten until the kernel's clock has moved on from the
             // prepared stamp's change time, as it has for any real copy.
             const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             const auto changed = [](const struct stat& st) { return std::pair(st.st_ctim.tv_sec, st.st_ctim.tv_nsec); };
             struct stat now {};
             do {
                 Write("eq2.bmp", 0xFFFF00);
                 putTimes("eq2.bmp", old);
                 now = timesOf("eq2.bmp");
             } while (changed(now) == changed(old) && std::chrono::steady_clock::now() < deadline);
             ASSERT_NE(changed(now), changed(old));
             ASSERT_EQ(now.st_ino, old.st_ino);
         },
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Write("eq2.bmp", 0x00FF00);
        platform::PictureAhead ahead;
        ahead.Prepare(PathOf("eq2.bmp"), QSize(320, 200), {});
        ahead.WaitIdle();
        const struct stat before = timesOf("eq2.bmp");
        row.change();
        const struct stat after = timesOf("eq2.bmp");
        ASSERT_EQ(after.st_size, before.st_size);
        ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        const auto picture = ahead.Take(PathOf("eq2.bmp"));
        EXPECT_EQ(ahead.PreparedTaken(), row.samePicture ? 1 : 0);
        EXPECT_EQ(ColourAt(picture.full), row.samePicture ? 0x00FF00u : 0xFFFF00u);
    }
}

// The window waits only for the search that reads the settings, not for
// the listing of a folder that may hold a million names.
TEST_F(Ahead, TheWindowWaitsForTheSearchNotForTheListing) {
    Write("eq1.bmp", 0xFF0000);
    std::promise<void> listed, returned;
    main_window::StartWork start({[this] { return QFile::encodeName(PicDir()); },
                                  [go = listed.get_future().share()](const QByteArray& folder) {
                                      go.wait();
                                      return folder + "eq1.bmp";
                                  }});
    // The listing is let go once the wait has returned, or at the deadline
    // when the wait holds on to it.
    auto inTime = std::async(std::launch::async, [&listed, back = returned.get_future()] {
        const bool ready = back.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        listed.set_value();
        return ready;
    });
    main_window::StartWork::Located located = std::move(start).WaitForSearch();
    returned.set_value();
    EXPECT_TRUE(inTime.get()) << "the wait held on to the listing";
    located.Ahead().WaitIdle();
    EXPECT_EQ(ColourAt(located.Ahead().Take(PathOf("eq1.bmp")).full), 0xFF0000u);
    EXPECT_EQ(located.Ahead().PreparedTaken(), 1);
}

// A neighbour asked for while the first picture is still being found or
// decoded replaces it; a search that fails leaves the
// window to load its picture as it would without one.
TEST_F(Ahead, WorkAskedForDuringTheFirstReplacesIt) {
    Write("eq1.bmp", 0xFF0000);
    Write("eq2.bmp", 0x00FF00);
    std::promise<void> asked;
    bool returned = false;
    main_window::StartWork start({[&] {
                                      returned = true;
                                      return QFile::encodeName(PicDir());
                                  },
                                  [go = asked.get_future().share()](const QByteArray& folder) {
                                      go.wait();
                                      return folder + "eq1.bmp";
                                  }});
    main_window::StartWork::Located located = std::move(start).WaitForSearch();
    EXPECT_TRUE(returned);
    platform::PictureAhead& ahead = located.Ahead();
    ahead.Prepare(PathOf("eq2.bmp"), QSize(320, 200), {});
    asked.set_value();
    ahead.WaitIdle();
    EXPECT_EQ(ColourAt(ahead.Take(PathOf("eq2.bmp")).full), 0x00FF00u);
    EXPECT_EQ(ahead.PreparedTaken(), 1);
    EXPECT_EQ(ColourAt(ahead.Take(PathOf("eq1.bmp")).full), 0xFF0000u);
    EXPECT_EQ(ahead.PreparedTaken(), 1);  // decoded when asked, not kept from before

    for (const bool inLocate : {true, false}) {
        main_window::StartWork failingStart({[&]() -> QByteArray {
                                                 if (inLocate) throw std::runtime_error("no settings");
                                                 return QFile::encodeName(PicDir());
                                             },
                                             [](const QByteArray&) -> QByteArray { throw std::runtime_error("no listing"); }});
        main_window::StartWork::Located failing = std::move(failingStart).WaitForSearch();
        EXPECT_EQ(ColourAt(failing.Ahead().Take(PathOf("eq1.bmp")).full), 0xFF0000u);
        EXPECT_EQ(failing.Ahead().PreparedTaken(), 0);
    }
}

// The window never waits for work of lower priority: while the worker is
// held inside a decode, Take decodes the picture itself at once, and the
// worker's decode ends at its next slice of rows with nothing kept.
TEST_F(Ahead, TakeNeverWaitsForTheWorkAheadWhichEndsAtItsNextSlice) {
    Write("eq2.bmp", 0x00FF00, 1024, 768);  // ten slices of rows, in one band
    platform::PictureAhead ahead;
    std::promise<void> inside, release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> slices{0};
    std::atomic<bool> gaveUp{false};
    ahead.SetDecodeHookForTests([&, released] {
        if (slices++ != 0) return;
        inside.set_value();
        // A deadline, not a pause: released the moment Take has returned.
        if (released.wait_for(std::chrono::seconds(30)) != std::future_status::ready) gaveUp = true;
    });
    ahead.Prepare(PathOf("eq2.bmp"), QSize(1024, 768), {});
    inside.get_future().wait();
    const auto picture = ahead.Take(PathOf("eq2.bmp"));
    const bool tookWhileHeld = !gaveUp;
    release.set_value();
    ahead.WaitIdle();
    EXPECT_TRUE(tookWhileHeld) << "Take waited for the work ahead";
    EXPECT_EQ(ColourAt(picture.full), 0x00FF00u);
    EXPECT_EQ(slices, 1) << "the abandoned decode went on";
    EXPECT_EQ(ahead.PreparedTaken(), 0);
    ahead.Take(PathOf("eq2.bmp"));
    EXPECT_EQ(ahead.PreparedTaken(), 0);
}

// An answer that comes in after the window has asked something else is
// dropped, whichever thread gave it: here the start's first picture, decoded
// whole before the window moved on but not yet delivered.
TEST_F(Ahead, AnAnswerToAQuestionNoLongerAskedIsDropped) {
    Write("eq1.bmp", 0xFF0000);
    Write("eq2.bmp", 0x00FF00);
    platform::PictureAhead ahead;
    platform::PictureAhead::FirstReply reply = ahead.ExpectFirst();
    std::thread([&reply, path = PathOf("eq1.bmp")] { reply.Answer(path); }).join();
    ahead.Prepare(PathOf("eq2.bmp"), QSize(1, 1), {});  // of another size: answered with nothing
    ahead.WaitIdle();
    EXPECT_EQ(ColourAt(ahead.Take(PathOf("eq1.bmp")).full), 0xFF0000u);
    EXPECT_EQ(ahead.PreparedTaken(), 0);
    // Asked and answered in turn, the same answer is the window's.
    reply = ahead.ExpectFirst();
    std::thread([&reply, path = PathOf("eq1.bmp")] { reply.Answer(path); }).join();
    EXPECT_EQ(ColourAt(ahead.Take(PathOf("eq1.bmp")).full), 0xFF0000u);
    EXPECT_EQ(ahead.PreparedTaken(), 1);
}

}  // namespace
