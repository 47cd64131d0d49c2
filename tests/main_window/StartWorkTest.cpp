#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

#include "WindowFixture.h"
#include "game/LaunchOptions.h"
#include "main_window/StartWork.h"
#include "platform/registry/Registry.h"
#include "settings/SettingsAccess.h"
#include "settings/SettingsLayout.h"
#include "tests/support/StoreHelpers.h"

namespace {

using main_window::StartWork;
using platform::RegRoot;

class StartWorkTest : public testsupport::WindowFixture {
protected:
    StartWorkTest() {
        AddPictures({{"eq1.bmp"}});
        game::LaunchMode = game::lmPath;
        game::LaunchPath = game_;
        // A stored setting, so that the search has a hive to read.
        testsupport::PutValue(RegRoot::User, settings::kOptionsKey, "Crop", "1");
    }
};

// Whichever state the owner is in when it goes, no window made from it, its
// going waits for the search to end (here held in its listing until then),
// and hives only a window's making would take are not taken.
TEST_F(StartWorkTest, TheOwnerEndsAllItsWorkWhenNoWindowIsMade) {
    for (const bool located : {false, true}) {
        SCOPED_TRACE(located ? "once located" : "before the toolkit's turn");
        platform::ForgetLoadedHives();
        std::promise<void> going, listing;
        std::atomic<bool> searchEnded = false;
        std::optional<StartWork> start;
        start.emplace(StartWork::Search{[] {
                                            (void)settings::ReadScaleOn();
                                            return main_window::TfMain::ExpectedPictureFolder();
                                        },
                                        [&, go = listing.get_future().share()](const QByteArray& folder) {
                                            go.wait();
                                            searchEnded = true;
                                            return main_window::TfMain::FirstPictureIn(folder);
                                        }});
        std::optional<StartWork::Located> owner;
        if (located) owner.emplace(std::move(*start).WaitForSearch());
        // The listing goes on only once the owner has begun to go.
        std::thread release([&listing, begun = going.get_future()] {
            begun.wait();
            listing.set_value();
        });
        going.set_value();
        if (located) {
            owner.reset();
        } else {
            start.reset();
        }
        const bool endedWhenGone = searchEnded;
        release.join();
        EXPECT_TRUE(endedWhenGone) << "the owner went before its search";
        EXPECT_EQ(platform::HiveCachedForTests(RegRoot::User), located);
    }
}

// The search reads the settings into hives of its own; the window's thread
// has them once the wait for the search returns, which is the only way to a
// window made from the start's work, and the window made so reads them.
TEST_F(StartWorkTest, TheWindowMadeFromTheLocatedStateReadsTheSearchsHives) {
    platform::ForgetLoadedHives();
    std::promise<bool> readThere;
    std::future<bool> read = readThere.get_future();
    std::promise<void> listing;
    StartWork start({[&] {
                         (void)settings::ReadScaleOn();
                         readThere.set_value(platform::HiveCachedForTests(RegRoot::User));
                         return main_window::TfMain::ExpectedPictureFolder();
                     },
                     [go = listing.get_future().share()](const QByteArray& folder) {
                         go.wait();
                         return main_window::TfMain::FirstPictureIn(folder);
                     }});
    EXPECT_TRUE(read.get());
    EXPECT_FALSE(platform::HiveCachedForTests(RegRoot::User)) << "the search read into the window's cache";
    StartWork::Located located = std::move(start).WaitForSearch();
    EXPECT_TRUE(platform::HiveCachedForTests(RegRoot::User));
    listing.set_value();
    main_window::TfMain window(std::move(located));
    window.ShowPlaced();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_FALSE(window.ControlsForTests().xScale->isChecked());
    EXPECT_EQ(window.AheadForTests().PreparedTaken(), 1);
    EXPECT_TRUE(dialogs.messages.empty());
    window.close();
}

}  // namespace
