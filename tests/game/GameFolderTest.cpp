/*
 * Checks how the game's folder is searched for: the launch path, the stored settings, the game's
 * registration and last the picker. Each row of kCases plants settings in the test's own user
 * folders, sets the launch mode and runs GetGameFolder with a scripted picker. The folder, the
 * warning and the number of times the user was asked are then compared with the row. Separate
 * tests cover a missing picker, a read-only hive, a value of the wrong type, and the helpers for
 * validity, separators and the error box.
 */
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "game/GameFolder.h"
#include "game/LaunchOptions.h"
#include "platform/registry/Registry.h"
#include "settings/SettingsLayout.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScopedSeams.h"
#include "tests/support/StoreHelpers.h"
#include "tests/support/TestEnvironment.h"

using namespace game;
using platform::RegRoot;
using testsupport::MakeGameFolder;
using testsupport::PutValue;

namespace {

// Answers as a user would, without a dialog, and records how often and where it was opened.
// Folder() stays empty until Execute has run, so an answer read without asking shows up as no
// folder. An empty answer stands for a cancelled dialog.
class ScriptedPicker : public FolderPicker {
public:
    explicit ScriptedPicker(QString answer) : answer_(std::move(answer)) {}
    void Execute(const QString& startFolder) override {
        ++asked;
        openedAt = startFolder;
    }
    QString openedAt;  // the start folder the search gave
    QString Folder() const override { return asked ? answer_ : QString(); }
    int asked = 0;

private:
    QString answer_;
};

// Folders every case may use, by role.
struct Place {
    QString valid, other, test, registered, invalid, picked;
};

// The paths are functions because the table is built before any test runs, while the folders get
// their paths only inside the test. Each function is handed that test's Place.
struct SearchCase {
    const char* name;
    std::int32_t mode;
    std::function<QString(const Place&)> launchPath;
    std::function<void(const Place&)> store;  // plants settings
    std::function<QString(const Place&)> pickerAnswer;  // empty: cancels
    std::function<QString(const Place&)> expectedFolder;
    int expectedWarning;
    bool expectAsked;
};

const QString& Family() { return settings::kFamilyKey; }

const SearchCase kCases[] = {
    {"ValidCommandLineFolder", lmPath, [](auto& p) { return p.valid; }, [](auto&) {}, [](auto&) { return QString(); },
     [](auto& p) { return p.valid; }, gwNone, false},
    {"InvalidCommandLineValidStored", lmPath, [](auto& p) { return p.invalid; },
     [](auto& p) { PutValue(RegRoot::Machine, Family(), "EverQuestPath", p.other); }, [](auto&) { return QString(); },
     [](auto& p) { return p.other; }, gwPathFolder, false},
    {"TestModeValidTestPath", lmTest, [](auto&) { return QString(); },
     [](auto& p) {
         // Both paths are valid and planted together, so getting p.test shows that test mode
         // prefers the test path over the ordinary one.
         PutValue(RegRoot::Machine, Family(), "EverQuestTestPath", p.test);
         PutValue(RegRoot::Machine, Family(), "EverQuestPath", p.other);
     },
     [](auto&) { return QString(); }, [](auto& p) { return p.test; }, gwNone, false},
    {"TestModeFallsBackToGamePath", lmTest, [](auto&) { return QString(); },
     [](auto& p) {
         // The test path exists but holds no game, so the search moves on to EverQuestPath and
         // reports gwTestFolder for the one it passed over.
         PutValue(RegRoot::Machine, Family(), "EverQuestTestPath", p.invalid);
         PutValue(RegRoot::Machine, Family(), "EverQuestPath", p.other);
     },
     [](auto&) { return QString(); }, [](auto& p) { return p.other; }, gwTestFolder, false},
    {"TestModeWithoutFamilyKeyGivesNoWarning", lmTest, [](auto&) { return QString(); },
     [](auto& p) { PutValue(RegRoot::Machine, settings::kGameAppPathsKey, "Path", p.registered); },
     [](auto&) { return QString(); }, [](auto& p) { return p.registered; }, gwNone, false},
    {"GameRegistrationUsed", lmDefault, [](auto&) { return QString(); },
     [](auto& p) { PutValue(RegRoot::Machine, settings::kGameAppPathsKey, "Path", p.registered); },
     [](auto&) { return QString(); }, [](auto& p) { return p.registered; }, gwNone, false},
    {"NothingAnywherePickerCancelled", lmDefault, [](auto&) { return QString(); }, [](auto&) {},
     [](auto&) { return QString(); }, [](auto&) { return QString(); }, gwNone, true},
    {"InvalidCommandLineNoKeysCancelled", lmPath, [](auto& p) { return p.invalid; }, [](auto&) {},
     [](auto&) { return QString(); }, [](auto& p) { return p.invalid; }, gwPathFolder, true},
    {"RegistrationWithoutPathEmptiesTheCandidate", lmDefault, [](auto&) { return QString(); },
     [](auto& p) {
         // The invalid stored folder is the candidate until the registration key is found without
         // a Path value, which leaves it empty. Compare InvalidCommandLineNoKeysCancelled: with no
         // such key, the invalid folder is still returned after the cancel.
         PutValue(RegRoot::Machine, Family(), "EverQuestPath", p.invalid);
         testsupport::PutKey(RegRoot::Machine, settings::kGameAppPathsKey);
     },
     [](auto&) { return QString(); }, [](auto&) { return QString(); }, gwNone, true},
    {"PickedFolderTakenEvenWhenNotValid", lmDefault, [](auto&) { return QString(); }, [](auto&) {},
     [](auto& p) { return p.picked; }, [](auto& p) { return p.picked; }, gwNone, true},
    {"TrailingSeparatorJudgedAlike", lmDefault, [](auto&) { return QString(); },
     [](auto& p) { PutValue(RegRoot::Machine, Family(), "EverQuestPath", p.valid + "/"); },
     [](auto&) { return QString(); }, [](auto& p) { return p.valid + "/"; }, gwNone, false},
};

class GameFolderSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(GameFolderSearch, FollowsTheSearchOrder) {
    const SearchCase& c = GetParam();
    testsupport::ScopedUserFolders folders;
    const QString root = folders.Root();
    // The "other" folder has its file names in a different letter case, so each row that ends
    // there also shows that the names are matched regardless of case.
    Place p{MakeGameFolder(root + "/valid"),   MakeGameFolder(root + "/other", "everquest.EXE", "EQCLIENT.INI"),
            MakeGameFolder(root + "/test"),    MakeGameFolder(root + "/registered"),
            root + "/not-a-game",              root + "/picked"};
    // This one exists but lacks the game's files. The picked folder is not created here at all, so
    // its row shows that the user's choice is taken unchecked.
    QDir().mkpath(p.invalid);
    c.store(p);
    const testsupport::ScopedLaunch launch(c.mode, c.launchPath(p));
    // Must be read after the planting and before the search. Only for rows that plant nothing can
    // a hive file found later be the search's own doing.
    const bool storeExisted = QFileInfo::exists(platform::HivePath(RegRoot::Machine));

    ScriptedPicker picker(c.pickerAnswer(p));
    const GameFolderResult r = GetGameFolder(&picker);
    EXPECT_EQ(r.folder.toStdString(), c.expectedFolder(p).toStdString());
    EXPECT_EQ(r.warning, c.expectedWarning);
    EXPECT_EQ(picker.asked, c.expectAsked ? 1 : 0);
    // Nothing registered anywhere in these homes: the picker opens at home.
    EXPECT_EQ(picker.openedAt, QString());
    // A picked folder is also kept as EverQuestPath, so the next search can find it. This is the
    // one case here in which the search may write.
    if (!c.pickerAnswer(p).isEmpty()) {
        EXPECT_EQ(testsupport::GetValue(RegRoot::Machine, Family(), "EverQuestPath"), c.pickerAnswer(p));
    }
    if (!storeExisted && c.pickerAnswer(p).isEmpty()) {
        EXPECT_FALSE(QFileInfo::exists(platform::HivePath(RegRoot::Machine))) << "the search wrote settings";
    }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits, without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Cases, GameFolderSearch, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(GameFolder, WithoutAPickerTheUserIsNeverAsked) {
    testsupport::ScopedUserFolders folders;
    const testsupport::ScopedLaunch plain(lmDefault);
    EXPECT_EQ(GetGameFolder(nullptr).folder, "");
}

TEST(GameFolder, UnwritableMachineHiveIsNotReadAndKeepsNothing) {
    testsupport::ScopedUserFolders folders;
    const QString valid = MakeGameFolder(folders.Root() + "/valid");
    // The valid folder is planted in both places the search reads. If either were read, the result
    // would be this folder and the picker would not be asked.
    PutValue(RegRoot::Machine, Family(), "EverQuestPath", valid);
    PutValue(RegRoot::Machine, settings::kGameAppPathsKey, "Path", valid);
    // Kept for a comparison of the whole hive at the end: the picked folder must not have been
    // stored.
    const std::string before = testsupport::ReadText(platform::HivePath(RegRoot::Machine));
    testsupport::OpenToEveryone(folders.Root());
    testsupport::OpenToEveryone(folders.Config());
    ::chmod(QFile::encodeName(platform::HivePath(RegRoot::Machine)).constData(), 0444);
    const QString picked = folders.Root() + "/picked";
    // The codes tell the failed checks apart: 1 means the picker was not asked exactly once, 2
    // that another folder than the picked one came back.
    const int code = testsupport::RunUnprivileged([&] {
        const testsupport::ScopedLaunch plain(lmDefault);
        ScriptedPicker picker(picked);
        const GameFolderResult r = GetGameFolder(&picker);
        if (picker.asked != 1) return 1;  // nothing was read, so the user is asked
        if (r.folder != picked) return 2;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(testsupport::ReadText(platform::HivePath(RegRoot::Machine)), before);
}

TEST(GameFolder, WrongTypedStoredFolderRaisesTheStoreError) {
    testsupport::ScopedUserFolders folders;
    {
        platform::RegistryStore store;
        store.SetRootKey(RegRoot::Machine);
        ASSERT_TRUE(store.OpenKey(Family(), true));
        // Four bytes are the right length for a DWORD, so the value is well formed and only its
        // type is wrong for a path.
        store.WriteRaw("EverQuestPath", platform::kRegDword, QByteArray(4, '\x01'));
    }
    const testsupport::ScopedLaunch plain(lmDefault);
    ScriptedPicker picker("/x");
    try {
        GetGameFolder(&picker);
        // Reached only if nothing was thrown, since FAIL returns from the test.
        FAIL() << "no error";
    } catch (const platform::RegistryError& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for 'EverQuestPath'");
    }
    // The error ends the search instead of counting as "not found", which would have led to the
    // picker.
    EXPECT_EQ(picker.asked, 0);
}

TEST(GameFolder, ValidityNeedsBothFilesAsFilesRegardlessOfCase) {
    testsupport::ScopedUserFolders folders;
    const QString root = folders.Root();
    EXPECT_FALSE(BadGameFolder(MakeGameFolder(root + "/a")));
    EXPECT_FALSE(BadGameFolder(MakeGameFolder(root + "/b", "EVERQUEST.EXE", "EqClient.Ini") + "/"));
    // Makes a folder under the program's name. The ini beside it is a real file, so only the
    // program can be what makes the folder bad.
    QDir().mkpath(root + "/c/EverQuest.exe");
    QFile ini(root + "/c/eqclient.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    EXPECT_TRUE(BadGameFolder(root + "/c"));  // a folder of that name is no file
    EXPECT_TRUE(BadGameFolder(root + "/missing"));
    EXPECT_TRUE(BadGameFolder(""));
}

TEST(GameFolder, AddBackslashAppendsTheSeparatorOnce) {
    // An empty path turns into the root folder, not into an empty one.
    EXPECT_EQ(AddBackslash(""), "/");
    EXPECT_EQ(AddBackslash("/x/"), "/x/");
    EXPECT_EQ(AddBackslash("/x"), "/x/");
}

TEST(GameFolder, ErrorBoxIsCaptionedErrorWithTheStopIconAndCutTo255) {
    testsupport::ScriptedDialogs dialogs;
    ErrorBox(QString(300, u'e'));
    // Stops the test if no box was recorded, as the checks below index the first message.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "Error");
    EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(dialogs.messages[0].buttons, std::vector{platform::MessageButton::Ok});
    EXPECT_EQ(dialogs.messages[0].text.size(), 255);
}

}  // namespace
