/*
 * Takes the main window through its life: starting on an empty or a filled store, finding the game
 * folder, being activated again, closing, and choosing another folder. A test first puts values in
 * the store, pictures in the folder and answers in the recorded dialogs, then starts the window
 * and compares its controls, the store and the dialogs with what it expects. That order matters,
 * because the window reads its placement as it is made and looks for the game folder at its first
 * activation. Placement is written back at the close, so tests of it close the window before they
 * read the store. Some tests change state of the whole process, such as the launch mode, the
 * dialogs or the file-size limit, and have to put it back.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <csignal>
#include <sys/resource.h>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "game/LaunchOptions.h"
#include "main_window/Composition.h"
#include "platform/widgets/Application.h"
#include "settings/SettingsLayout.h"
#include "tests/support/ShownText.h"
#include "tests/support/StoreHelpers.h"
#include "tests/support/ScopedSeams.h"
#include "tools/bmpwriter/MakeBmp.h"

using platform::RegRoot;
using testsupport::GetValue;
using testsupport::PutValue;

namespace {

// Shared by the tests below, also as the base of the parameterised ones and of those that choose a
// folder.
class Lifecycle : public testsupport::WindowFixture {
protected:
    // Stores the values as text under the user's placement key. It has to run before Start, and a
    // name left out stays absent, which is a case of its own for the window.
    void Place(std::vector<std::pair<const char*, const char*>> values) {
        for (auto [name, value] : values) PutValue(RegRoot::User, settings::kPlacementKey, name, value);
    }
    // The top left corner that centres a window on the primary screen, held at 0 when the window
    // is larger than the screen. On 800x600, 640x480 gives (80, 60), while 640x1200 gives (80, 0)
    // instead of (80, -300).
    QPoint Centre(QSize size) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return {std::max(0, (screen.width() - size.width()) / 2), std::max(0, (screen.height() - size.height()) / 2)};
    }
};

TEST_F(Lifecycle, FirstRunOnAnEmptyStore) {
    AddPictures({{"eq1.bmp"}});
    Start(false);  // no folder given: the search ends at the picker, which is cancelled
    EXPECT_EQ(W().windowTitle(), "Lumivale 1.3");
    const QList<QSize> iconSizes = W().windowIcon().availableSizes();
    EXPECT_EQ(iconSizes.size(), 7);
    EXPECT_TRUE(iconSizes.contains(QSize(16, 16)) && iconSizes.contains(QSize(256, 256)));
    for (QPushButton* b : {C().bFirst, C().bNext, C().bExit}) EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
    EXPECT_EQ(W().size(), QSize(640, 480));
    EXPECT_EQ(W().pos(), Centre({640, 480}));
    EXPECT_TRUE(C().xScale->isChecked());
    ASSERT_EQ(dialogs.folders.size(), 1u);
    // The box says the error; once it is gone, the line also says how to mend it.
    EXPECT_EQ(C().Status->text(), " ERROR: EverQuest directory not found! Ctrl+O chooses the game folder.");
    // One box only, and its caption is "Error": the search reports its own failures so, while
    // errors from the store carry the program's name.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "Error");
    EXPECT_EQ(dialogs.messages[0].text, " ERROR: EverQuest directory not found!");
    // The game folder is empty here, so only the fixed tail of the path is left.
    EXPECT_EQ(W().PicDir(), "/Screenshots/");
    // A start leaves the user's placement and options unwritten, while the program's own entries
    // for the machine are there at once.
    EXPECT_EQ(GetValue(RegRoot::User, settings::kPlacementKey, "Left"), "<absent>");
    EXPECT_EQ(GetValue(RegRoot::User, settings::kOptionsKey, "Crop"), "<absent>");
    EXPECT_EQ(GetValue(RegRoot::Machine, settings::kProgramKey, ""), "Lumivale");
    EXPECT_EQ(GetValue(RegRoot::Machine, settings::kProgramKey, "Version"), "1.3");
    EXPECT_EQ(GetValue(RegRoot::Machine, settings::kProgramKey, "Build"), "1.3.1.1");
    const QString exe = QCoreApplication::applicationFilePath();
    EXPECT_EQ(GetValue(RegRoot::Machine, settings::kOwnAppPathsKey, ""), exe);
    // The path keeps its last slash: /a/b gives /a/.
    EXPECT_EQ(GetValue(RegRoot::Machine, settings::kOwnAppPathsKey, "Path"), exe.left(exe.lastIndexOf('/') + 1));
    EXPECT_EQ(testsupport::ShownText(C().Label2->toolTip()), "/Screenshots/");
}

TEST_F(Lifecycle, GameFolderFromTheCommandLineShowsTheFirstPicture) {
    // Added out of order and in different sizes, so that the 40x30 picture shows that the list is
    // sorted and its first entry loaded.
    AddPictures({{"eq2.bmp", 30, 20}, {"eq1.bmp", 40, 30}});
    Start();
    EXPECT_EQ(W().PicDir(), QFile::encodeName(PicDir()));
    EXPECT_EQ(C().dSave.InitialDir, PicDir());
    EXPECT_EQ(testsupport::ShownText(C().Label2->toolTip()), PicDir());
    EXPECT_EQ(C().cFile->ItemIndex(), 0);
    EXPECT_EQ(C().iPic->Picture().size(), QSize(40, 30));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(C().Status->text().startsWith(" Lumivale"));
    EXPECT_EQ(W().DragOrigin(), QPoint(-1, -1));
    // The first activation ran to its end. WrongTypedSettingEndsTheFirstActivation has the
    // opposite case.
    EXPECT_FALSE(W().FirstActivatePending());
}

// One row: what the store holds before the start, and the window expected from it.
struct PlacementCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> stored;
    bool centred;
    QRect expected;  // position used when not centred
    // The state right after the start. For a maximised row, the expected rectangle is that of the
    // window once it is back to normal.
    bool maximised;
};

// A Left or Top that is 0 or no number counts as no place, so the window is centred. Sizes are
// held to limits: a width of 300 becomes 640 and a height of 2000 becomes 1200. A stored place is
// kept when at least half of the window shows. With a width of 700 on the 800 wide screen, a Left
// of 600 leaves 200 in view and the window is centred, while a Left of 450 leaves 350, exactly
// half, and stays.
const PlacementCase kPlacements[] = {
    {"LeftButTopZero", {{"Left", "100"}, {"Top", "0"}}, true, {0, 0, 640, 480}, false},
    {"LeftNotANumber", {{"Left", "abc"}, {"Top", "100"}}, true, {0, 0, 640, 480}, false},
    // 1200 tall on this 800x600 screen: less than half of it could show, so it opens centred.
    {"SizeHeldByTheLimits", {{"Left", "10"}, {"Top", "10"}, {"Width", "300"}, {"Height", "2000"}}, true, {0, 0, 640, 1200}, false},
    {"StoredPlaceMostlyOffTheScreen", {{"Left", "600"}, {"Top", "30"}, {"Width", "700"}, {"Height", "500"}}, true, {0, 0, 700, 500}, false},
    {"StoredPlaceHalfOnTheScreen", {{"Left", "450"}, {"Top", "30"}, {"Width", "700"}, {"Height", "500"}}, false, {450, 30, 700, 500}, false},
    {"StoredPlace", {{"Left", "20"}, {"Top", "30"}, {"Width", "700"}, {"Height", "500"}}, false, {20, 30, 700, 500}, false},
    {"CentredWithStoredSize", {{"Width", "700"}, {"Height", "500"}}, true, {0, 0, 700, 500}, false},
    {"Maximised", {{"Left", "20"}, {"Top", "30"}, {"Width", "700"}, {"Height", "500"}, {"Maximised", "1"}}, false, {20, 30, 700, 500}, true},
};

class StartPlacement : public Lifecycle, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(StartPlacement, FollowsTheStoredValues) {
    const PlacementCase& c = GetParam();
    Place(c.stored);
    Start();
    EXPECT_EQ(W().isMaximized(), c.maximised);
    // Size and position are compared for the normal window, so a maximised one is restored first,
    // and the events are handled so that its new geometry has arrived.
    if (c.maximised) {
        W().showNormal();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(W().size(), c.expected.size());
    // The row's own position is ignored when centred. The corner is worked out from the expected
    // size, so 700x500 has to open at (50, 50).
    EXPECT_EQ(W().pos(), c.centred ? Centre(c.expected.size()) : c.expected.topLeft());
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Stored, StartPlacement, ::testing::ValuesIn(kPlacements),
                         [](const auto& row) { return std::string(row.param.name); });

// The Left of -4 is stored as 1, because a stored 0 or less would be taken for no place and the
// next start would centre the window. The other values are stored as they are.
TEST_F(Lifecycle, CloseStoresThePlacement) {
    Start();
    W().move(-4, 25);
    W().resize(700, 520);
    W().close();
    EXPECT_EQ(GetValue(RegRoot::User, settings::kPlacementKey, "Left"), "1");
    EXPECT_EQ(GetValue(RegRoot::User, settings::kPlacementKey, "Top"), "25");
    EXPECT_EQ(GetValue(RegRoot::User, settings::kPlacementKey, "Width"), "700");
    EXPECT_EQ(GetValue(RegRoot::User, settings::kPlacementKey, "Height"), "520");
    EXPECT_EQ(GetValue(RegRoot::User, settings::kPlacementKey, "Maximised"), "0");
}

// Where the window system keeps the window's place to itself (Wayland), the
// toolkit's 0,0 is no place: a close keeps what the store holds, or nothing,
// and stores the rest as ever.
struct UnknownPlaceCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> stored;
    // Whether the window is maximised after its resize and before the close.
    bool maximise;
    // What the store holds after the close, as text; "<absent>" is what GetValue returns for a
    // value that is not there.
    const char *left, *top, *width, *height, *maximised;
};

// Each window is resized to 720x530 before it closes, so a stored size of 720x530 was written by
// the close. The maximised row keeps 700x520, since a close while maximised leaves the normal size
// in the store alone. The stored 0,0 stays as it is and is not raised to 1, as a known place would
// be.
const UnknownPlaceCase kUnknownPlaces[] = {
    {"StoredPlace", {{"Left", "200"}, {"Top", "150"}, {"Width", "700"}, {"Height", "520"}}, false,
     "200", "150", "720", "530", "0"},
    {"StoredCentred", {{"Left", "0"}, {"Top", "0"}}, false, "0", "0", "720", "530", "0"},
    {"NothingStored", {}, false, "<absent>", "<absent>", "720", "530", "0"},
    {"Maximised", {{"Left", "200"}, {"Top", "150"}, {"Width", "700"}, {"Height", "520"}}, true,
     "200", "150", "700", "520", "1"},
};

// Lets gtest print a row by its name in its messages instead of as raw bytes.
void PrintTo(const UnknownPlaceCase& c, std::ostream* os) { *os << c.name; }

class CloseWithUnknownPlace : public Lifecycle, public ::testing::WithParamInterface<UnknownPlaceCase> {};

TEST_P(CloseWithUnknownPlace, KeepsTheStoredPlace) {
    const UnknownPlaceCase& c = GetParam();
    // Made before the window and in force until the test ends, so it covers the close, where the
    // place would be stored.
    const testsupport::ScopedPlaceReported noPlace(false);
    Place(c.stored);
    Start();
    // Where the toolkit puts such a window: nowhere it knows.
    W().move(0, 0);
    W().resize(720, 530);
    if (c.maximise) W().showMaximized();
    // Stop closes the window, and the close writes the placement, so the store is read only after
    // it.
    Stop();
    EXPECT_EQ(GetValue(RegRoot::User, settings::kPlacementKey, "Left"), QString(c.left));
    EXPECT_EQ(GetValue(RegRoot::User, settings::kPlacementKey, "Top"), QString(c.top));
    EXPECT_EQ(GetValue(RegRoot::User, settings::kPlacementKey, "Width"), QString(c.width));
    EXPECT_EQ(GetValue(RegRoot::User, settings::kPlacementKey, "Height"), QString(c.height));
    EXPECT_EQ(GetValue(RegRoot::User, settings::kPlacementKey, "Maximised"), QString(c.maximised));
}

INSTANTIATE_TEST_SUITE_P(Stored, CloseWithUnknownPlace, ::testing::ValuesIn(kUnknownPlaces),
                         [](const auto& row) { return std::string(row.param.name); });

// Each round closes the window at an edge and starts it twice, the second time from what the close
// stored. The places become (1, 40), (40, 1) and (1, 1).
TEST_F(Lifecycle, AWindowClosedAtTheScreensEdgeComesBackThereNotCentred) {
    for (QPoint closedAt : {QPoint(0, 40), QPoint(40, 0), QPoint(-30, -12)}) {
        SCOPED_TRACE(testing::Message() << closedAt.x() << "," << closedAt.y());
        Start();
        W().move(closedAt);
        Stop();
        const QPoint stored(GetValue(RegRoot::User, settings::kPlacementKey, "Left").toInt(),
                            GetValue(RegRoot::User, settings::kPlacementKey, "Top").toInt());
        EXPECT_EQ(stored, QPoint(std::max(1, closedAt.x()), std::max(1, closedAt.y())));
        Start();
        EXPECT_EQ(W().pos(), stored);
        // Without the lift to 1, a 0 in the store would bring the window back in the centre, at
        // (80, 60) for 640x480.
        EXPECT_NE(W().pos(), Centre(W().size()));
        Stop();
    }
}

// The placement is applied value by value, so an error at the height leaves the position and the
// width in force, and the height stays at its default of 480.
TEST_F(Lifecycle, AStoredValueOfTheWrongTypeKeepsWhatWasAppliedBeforeIt) {
    Place({{"Left", "20"}, {"Top", "30"}, {"Width", "700"}});
    {
        platform::RegistryStore store;
        store.SetRootKey(RegRoot::User);
        ASSERT_TRUE(store.OpenKey(settings::kPlacementKey, true));
        // The type is what is wrong here: a number where the window reads text. The bytes
        // themselves do not matter.
        store.WriteRaw("Height", platform::kRegDword, QByteArray(4, '\x01'));
    }
    Start();
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages[0].text, "Invalid data type for 'Height'");  // a quote sorts before the full stop
    EXPECT_EQ(W().pos(), QPoint(20, 30));
    EXPECT_EQ(W().size(), QSize(700, 480));
}

// The maximised window fills the screen, so storing its geometry would lose the 700x500 to come
// back to. Only the flag may change.
TEST_F(Lifecycle, CloseWhileMaximisedKeepsTheNormalPlacement) {
    Place({{"Left", "20"}, {"Top", "30"}, {"Width", "700"}, {"Height", "500"}});
    Start();
    W().showMaximized();
    W().close();
    EXPECT_EQ(GetValue(RegRoot::User, settings::kPlacementKey, "Maximised"), "1");
    EXPECT_EQ(GetValue(RegRoot::User, settings::kPlacementKey, "Left"), "20");
    EXPECT_EQ(GetValue(RegRoot::User, settings::kPlacementKey, "Width"), "700");
}

// The store holds the opposite of the check box: Crop set to 1 means Scale unchecked. Unchecking
// at the start has to go through the click handler, or the box would be off while the picture
// still stretched.
TEST_F(Lifecycle, StoredCropRestoresScaleThroughItsClickHandler) {
    PutValue(RegRoot::User, settings::kOptionsKey, "Crop", "1");
    AddPictures({{"eq1.bmp", 1024, 768}});
    Start();
    EXPECT_FALSE(C().xScale->isChecked());
    EXPECT_FALSE(C().iPic->Stretch());  // only the click handler turns stretching off
    EXPECT_EQ(GetValue(RegRoot::User, settings::kOptionsKey, "Crop"), "1");
    // Unstretched, the 1024x768 picture does not fit, so the label gives the part that shows.
    EXPECT_TRUE(Label2().endsWith("(cropped to 393x312)"));
}

TEST_F(Lifecycle, LaterActivationsDoNoOneTimeWork) {
    AddPictures({{"eq1.bmp"}});
    Start();
    // Put in the folder after the start, so a second reading of the folder would show as a count
    // of 2.
    AddPictures({{"eq2.bmp"}});
    C().bExit->setFocus();
    QEvent deactivate(QEvent::WindowDeactivate), activate(QEvent::WindowActivate);
    // Both events are handled at once, without a turn of the event loop. The folder watch
    // therefore cannot list eq2.bmp in the meantime, and the count below speaks of the activation
    // alone.
    QCoreApplication::sendEvent(&W(), &deactivate);
    QCoreApplication::sendEvent(&W(), &activate);
    EXPECT_EQ(C().cFile->Count(), 1);
    EXPECT_EQ(W().windowTitle(), "Lumivale 1.3");
    EXPECT_EQ(W().focusWidget(), C().bExit);
    EXPECT_TRUE(dialogs.folders.empty());
}

TEST_F(Lifecycle, StatusReportsOfTheSearch) {
    // Test mode without a usable test path, with a valid stored folder: a warning only.
    PutValue(RegRoot::Machine, settings::kFamilyKey, "EverQuestPath", game_);
    const testsupport::ScopedLaunch testMode(game::lmTest);
    auto w = std::make_unique<main_window::TfMain>();
    w->ShowPlaced();
    // The search runs at the first activation, so the status line says nothing of it before the
    // window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    EXPECT_EQ(w->ControlsForTests().Status->text(), " WARNING: EverQuest Test directory not found!");
    // A warning stays in the status line, while the errors of the search open a box as well.
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(w->PicDir(), game_ + "/Screenshots/");
    w.reset();
}

TEST_F(Lifecycle, InvalidCommandLineFolderOnAnEmptyStore) {
    // The window's creation records the program, so the family key exists and its
    // empty game folder replaces the command-line one: the error is "not found".
    const testsupport::ScopedLaunch pathMode(game::lmPath, folders.Root() + "/nonexistent");
    auto w = std::make_unique<main_window::TfMain>();
    w->ShowPlaced();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // No answer was set for the picker, so it counts as cancelled and the search ends in its
    // error.
    EXPECT_EQ(dialogs.folders.size(), 1u);
    EXPECT_EQ(w->ControlsForTests().Status->text(),
              " ERROR: EverQuest directory not found! Ctrl+O chooses the game folder.");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, " ERROR: EverQuest directory not found!");
    w.reset();
}

TEST_F(Lifecycle, PickedFolderThatIsNotValidIsKeptAndReported) {
    const QString picked = folders.Root() + "/not-a-game";
    // The folder exists but holds nothing of the game, which makes it "not valid" rather than "not
    // found".
    QDir().mkpath(picked);
    dialogs.folderAnswers = {picked};
    Start(false);
    EXPECT_EQ(C().Status->text(), " ERROR: EverQuest directory is not valid!");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, " ERROR: EverQuest directory is not valid!");
    // The pick is stored and used for the picture path in spite of the error, so the next start
    // meets the same folder.
    EXPECT_EQ(GetValue(RegRoot::Machine, settings::kFamilyKey, "EverQuestPath"), picked);
    EXPECT_EQ(W().PicDir(), QFile::encodeName(picked + "/Screenshots/"));
}

// A real box looks its icon up in the icon theme, which the glyphs' lookup
// reads on a thread of its own while the window is made: an error met there
// shows in the real box only once that lookup has been taken (the buttons
// wear their glyphs).
TEST_F(Lifecycle, AnErrorMetAsTheWindowIsMadeShowsInARealBoxOnceTheIconsAreTaken) {
    {
        platform::RegistryStore store;
        store.SetRootKey(RegRoot::User);
        ASSERT_TRUE(store.OpenKey(settings::kPlacementKey, true));
        // A placement value of the wrong type is the error wanted here, as it is met while the
        // window is being made.
        store.WriteRaw("Width", platform::kRegDword, QByteArray(4, '\x01'));
    }
    platform::SetDialogs(nullptr);  // the real boxes
    QString text;
    bool glyphsSet = false;
    bool found = false;
    // Runs inside the box's own event loop, once it shows.
    QTimer poll;
    // An interval of 0 fires at each turn of whichever event loop runs, the box's own included.
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr || !box->isVisible()) continue;
            // Stopped before the box is closed, so the check runs once for one box.
            poll.stop();
            found = true;
            text = box->text();
            // Start has not returned yet, so the button is looked up by its object name among all
            // widgets instead of through the fixture.
            for (QWidget* control : QApplication::allWidgets())
                if (control->objectName() == "bNext") glyphsSet = !static_cast<QPushButton*>(control)->icon().isNull();
            // Ends the box's event loop. Without it Start would wait for a user.
            box->close();
            return;
        }
    });
    // Started before Start, which does not return while the box is open.
    poll.start();
    Start();
    // Put back before the first assertion that can leave the test, so later dialogs are recorded
    // again whatever the outcome.
    platform::SetDialogs(&dialogs);
    ASSERT_TRUE(found);
    EXPECT_EQ(text, "Invalid data type for 'Width'");
    EXPECT_TRUE(glyphsSet) << "the box showed while the theme's lookup ran";
}

// The game folder is stored as a number instead of text. Reading it fails in the middle of the
// first activation, and what would have followed is not done, but the window stays up.
TEST_F(Lifecycle, WrongTypedSettingEndsTheFirstActivation) {
    {
        platform::RegistryStore store;
        store.SetRootKey(RegRoot::Machine);
        ASSERT_TRUE(store.OpenKey(settings::kFamilyKey, true));
        store.WriteRaw("EverQuestPath", platform::kRegDword, QByteArray(4, '\x02'));
    }
    Start(false);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "Lumivale");
    EXPECT_EQ(dialogs.messages[0].text, "Invalid data type for 'EverQuestPath'");  // "'" sorts before "."
    // The activation did not reach its end, so it still counts as pending.
    EXPECT_TRUE(W().FirstActivatePending());
    // The path from before the search, which had no chance to replace it.
    EXPECT_EQ(W().PicDir(), "C:\\Program Files\\EverQuest\\Screenshots\\");
    EXPECT_EQ(C().cFile->Mask(), "eq*.bmp");
    EXPECT_TRUE(C().Status->text().startsWith(" Lumivale"));  // no status text from the search
    EXPECT_TRUE(W().isVisible());
}

TEST_F(Lifecycle, CursorSlotsHoldTheHands) {
    Start();
    EXPECT_EQ(platform::CursorSlot(0).shape(), Qt::ArrowCursor);
    EXPECT_EQ(platform::CursorSlot(1).shape(), Qt::OpenHandCursor);
    EXPECT_EQ(platform::CursorSlot(2).shape(), Qt::ClosedHandCursor);
}

}  // namespace

namespace {

TEST_F(Lifecycle, RejectedWriteAtCloseIsShownAndTheWindowStillCloses) {
    Start();
    // A file-size limit far below the hive's size makes every save fail, also for root.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // A write past the limit raises SIGXFSZ, which ends the process by default. Ignored, it makes
    // the write fail with an error, which the store can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit goes down to 64 bytes. The hard limit stays, so the old soft one can be
    // set again without privileges.
    rlimit tiny{64, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    W().close();
    ::setrlimit(RLIMIT_FSIZE, &before);
    // Put back after the limit, so that no write meets the small limit with the default action in
    // place. Both come before the assertions, as the limit holds for every file the process
    // writes.
    std::signal(SIGXFSZ, oldHandler);
    // One box and not one for each value: the first write that fails, Left, ends the storing.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "Lumivale");
    EXPECT_EQ(dialogs.messages[0].text, "Failed to set data for 'Left'");
    EXPECT_FALSE(W().isVisible());
    EXPECT_EQ(GetValue(RegRoot::User, settings::kPlacementKey, "Left"), "<absent>");
}

}  // namespace

namespace {

class ChooseAgain : public Lifecycle {};

// A wrong pick is mended without a restart: the menu (or Ctrl+O) asks again,
// stores the answer as a pick, and lists its screenshots as a start does.
TEST_F(ChooseAgain, TheGameFolderIsChosenAgainFromTheMenu) {
    // 10 pixels wide, while the other folder's pictures have the default width of 4. The width
    // therefore tells which folder the shown picture came from.
    AddPictures({{"eq1.bmp", 10, 10}});
    Start();
    const QString other = testsupport::MakeGameFolder(folders.Root() + "/Other Game");
    for (const char* name : {"eq5.bmp", "eq6.bmp"})
        bmpwriter::WriteBytes(QFile::encodeName(other + "/Screenshots/" + name).toStdString(), bmpwriter::MakeBmp({}));
    const QString invalid = folders.Root() + "/not-a-game";
    QDir().mkpath(invalid);

    dialogs.folderAnswers = {};  // cancelled: nothing changes
    QTest::keyClick(&W(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(dialogs.folders.size(), 1u);
    EXPECT_EQ(C().cFile->Count(), 1);
    EXPECT_EQ(W().PicDir(), QFile::encodeName(PicDir()));

    dialogs.folderAnswers = {other};
    // The menu item this time, after the key above: both have to lead to the same picker.
    C().ChooseFolder1->trigger();
    ASSERT_EQ(dialogs.folders.size(), 2u);
    EXPECT_EQ(dialogs.folders[1].startFolder, game_);  // where the picker opens: the folder in use
    EXPECT_EQ(GetValue(RegRoot::Machine, settings::kFamilyKey, "EverQuestPath"), other);
    EXPECT_EQ(W().PicDir(), QFile::encodeName(other + "/Screenshots/"));
    ASSERT_EQ(C().cFile->Count(), 2);
    EXPECT_EQ(C().cFile->ItemIndex(), 0);
    EXPECT_EQ(C().iPic->Picture().width(), 4);
    EXPECT_TRUE(dialogs.messages.empty());
    // The new folder is the one followed.
    bmpwriter::WriteBytes(QFile::encodeName(other + "/Screenshots/eq7.bmp").toStdString(), bmpwriter::MakeBmp({}));
    // A file written after the choice appears by itself within five seconds, without another
    // command.
    EXPECT_TRUE(QTest::qWaitFor([&] { return C().cFile->Count() == 3; }, 5000));

    dialogs.folderAnswers = {invalid};
    C().ChooseFolder1->trigger();
    EXPECT_EQ(C().Status->text(), " ERROR: EverQuest directory is not valid!");
    // The first box of the whole test: neither the cancelled picker nor the good choice opened
    // one.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, " ERROR: EverQuest directory is not valid!");
    EXPECT_EQ(GetValue(RegRoot::Machine, settings::kFamilyKey, "EverQuestPath"), invalid);
    // A wrong folder does not leave the old list standing: it empties, and no picture stays shown.
    EXPECT_EQ(C().cFile->Count(), 0);
    EXPECT_EQ(C().Panel1->Caption(), "No Image Selected");
}

// Whatever the start said of the game folder, a good one chosen again
// leaves the line as a good start does; a wrong one still says so.
class ChooseAfterAWrongStart : public Lifecycle {
protected:
    // Starts with the given answers for the picker and checks the line, then chooses a wrong
    // folder and after it the good one. The good choice thus follows an error each time and has to
    // clear it. The pictures are put in the game folder first, so the last choice finds one to
    // list.
    void StartThenChoose(std::deque<std::optional<QString>> picked, const QString& said) {
        AddPictures({{"eq1.bmp", 10, 10}});
        dialogs.folderAnswers = std::move(picked);
        // No folder on the command line, or the search would not come to the picker.
        Start(false);
        EXPECT_EQ(C().Status->text(), said);
        dialogs.folderAnswers = {Invalid()};
        QTest::keyClick(&W(), Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(C().Status->text(), " ERROR: EverQuest directory is not valid!");
        dialogs.folderAnswers = {game_};
        QTest::keyClick(&W(), Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(C().Status->text(), QString::fromLatin1(main_window::kMakerNotice));
        EXPECT_EQ(C().cFile->Count(), 1);
    }
    // Can be called again in the same test, as mkpath also succeeds on a folder that is already
    // there.
    QString Invalid() {
        const QString invalid = folders.Root() + "/not-a-game";
        QDir().mkpath(invalid);
        return invalid;
    }
};

TEST_F(ChooseAfterAWrongStart, AWrongPick) {
    StartThenChoose({Invalid()}, " ERROR: EverQuest directory is not valid!");
}

TEST_F(ChooseAfterAWrongStart, ThePickerCancelled) {
    // The empty braces are an empty queue of answers, which the picker takes as a cancel.
    StartThenChoose({}, " ERROR: EverQuest directory not found! Ctrl+O chooses the game folder.");
}

}  // namespace
