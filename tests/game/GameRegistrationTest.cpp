// The game's registration where Linux players keep it: Wine prefixes, Steam's
// Proton, Lutris, Bottles and Steam's own records. Every tree is made by the
// test under a HOME of its own.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "game/GameFolder.h"
#include "game/GameRegistration.h"
#include "game/KeyValues.h"
#include "game/LaunchOptions.h"
#include "game/WinePrefix.h"
#include "platform/system/PathBytes.h"
#include "settings/SettingsAccess.h"
#include "settings/SettingsLayout.h"
#include "tests/support/ScopedSeams.h"
#include "tests/support/StoreHelpers.h"
#include "tests/support/TestEnvironment.h"

using namespace game;

namespace {

// Parent folders are made first, so a case can name a file deep in a tree that does not exist yet.
// A failure to open throws instead of using ASSERT, which would only leave this function and let
// the case go on with half a tree.
void Write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write fixture");
    f.write(text);
}

// A Wine prefix: drive_c, dosdevices, and a system.reg with plenty besides the one key.
void MakePrefix(const QString& prefix, const QString& key, const QString& windowsPath) {
    // Only the prefix's own folders are made here. The folder that windowsPath names is not, so a
    // caller can register a path and leave it missing, or create it in another letter case.
    QDir().mkpath(prefix + "/drive_c");
    QDir().mkpath(prefix + "/dosdevices");
    // The target is relative to dosdevices, so drive C still resolves when the whole prefix is
    // reached through another name, as the test with the non-UTF-8 link needs.
    QFile::link("../drive_c", prefix + "/dosdevices/c:");
    QByteArray reg = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
    // Two hundred sections that must be passed over before the game's, each with a default value
    // and one of an unknown type, so a reader that stops at the first line it does not understand
    // never gets to the key.
    for (int i = 0; i < 200; ++i)
        reg += "[Software\\\\Classes\\\\Other" + QByteArray::number(i) + "] 1700000000\n#time=1d9\n@=\"x\"\n\"Odd\"=weird(9):zz\n\n";
    // An empty key gives a prefix whose registry is whole but says nothing of the game.
    if (!key.isEmpty()) {
        QString escaped = windowsPath;
        // The registry text doubles each backslash in values and in key names alike: C:\EverQuest
        // is stored as C:\\EverQuest.
        escaped.replace("\\", "\\\\");
        reg += "[" + QString(key).replace("\\", "\\\\").toUtf8() + "] 1700000000\n#time=1d9\n\"Path\"=\"" +
               escaped.toUtf8() + "\"\n\n";
    }
    // As in a real prefix, later keys follow the game's; one has a "PATH" of its own.
    reg += "[System\\\\CurrentControlSet\\\\Control\\\\Session Manager\\\\Environment] 1700000000\n"
           "\"PATH\"=str(2):\"C:\\\\windows\\\\system32\"\n\n"
           "[Software\\\\Wine] 1700000000\n\"Version\"=\"win10\"\n";
    // This replaces any system.reg already there, so AddKey has to come after MakePrefix; in the
    // other order its entry would be lost.
    Write(prefix + "/system.reg", reg);
}

// One more App Paths entry for the game, after what MakePrefix wrote.
void AddKey(const QString& prefix, const QString& key, const QString& windowsPath) {
    QFile f(prefix + "/system.reg");
    if (!f.open(QIODevice::Append)) throw std::runtime_error("cannot extend fixture");
    f.write("\n[" + QString(key).replace("\\", "\\\\").toUtf8() + "] 1700000000\n\"Path\"=\"" +
            QString(windowsPath).replace("\\", "\\\\").toUtf8() + "\"\n");
}

QString MakeGame(const QString& folder) { return testsupport::MakeGameFolder(folder); }

// These are called from inside the lambdas of kCases, so the settings constants are read when a
// test runs and the static table does not depend on the order in which globals are initialised.
const QString& Key64() { return settings::kGameAppPathsKey; }
const QString& Key32() { return settings::kGameAppPathsKey32; }

// The test calls make first, then searches, and only then asks pickerStart about the same home.
// Expected paths can therefore rely on whatever make left on disk and in the environment.
struct RegistrationCase {
    // Becomes the last part of the test's name, so it must be unique in the table and free of
    // spaces and punctuation.
    const char* name;
    // Builds the tree under home; returns the folder the search must find ("" for none).
    std::function<QString(const QString& home)> make;
    // Where the picker would open were nothing usable: near a folder that is
    // not valid, else the first prefix's drive_c, else home ("").
    std::function<QString(const QString& home)> pickerStart;
};

const RegistrationCase kCases[] = {
    {"PrefixSpelledInAnotherCase",
     [](const QString& h) {
         // The registry says Program Files\EverQuest while the disk has program files/everquest.
         // Joining the two as text would miss the folder on a case-sensitive file system, so each
         // level has to be matched without regard to case.
         MakePrefix(h + "/.wine", Key64(), "C:\\Program Files\\EverQuest");
         return MakeGame(h + "/.wine/drive_c/program files/everquest");
     },
     [](const QString& h) { return h + "/.wine/drive_c"; }},
    {"GameOnAnotherDriveThroughDosdevices",
     [](const QString& h) {
         MakePrefix(h + "/.wine", Key64(), "D:\\Games\\EQ");
         QDir().mkpath(h + "/disk2");
         // Drive D is nothing but this link: D:\Games\EQ becomes disk2/Games/EQ, outside the
         // prefix. The picker's start is still drive_c, since the one candidate is valid and
         // leaves no broken path to open near.
         QFile::link(h + "/disk2", h + "/.wine/dosdevices/d:");
         return MakeGame(h + "/disk2/Games/EQ");
     },
     [](const QString& h) { return h + "/.wine/drive_c"; }},
    {"ThirtyTwoBitView",
     [](const QString& h) {
         MakePrefix(h + "/.wine", Key32().toUpper(), "C:\\EverQuest");  // keys match in any case
         return MakeGame(h + "/.wine/drive_c/EverQuest");
     },
     [](const QString& h) { return h + "/.wine/drive_c"; }},
    {"AStaleSixtyFourBitPathHidesNoValidThirtyTwoBitOne",
     [](const QString& h) {
         // Both views are registered and only the second exists, so the search must go on after
         // the first fails. For the picker the stale path counts: Program Files was never created
         // (only Program Files (x86) was), so its nearest existing parent is drive_c itself.
         MakePrefix(h + "/.wine", Key64(), "C:\\Program Files\\EverQuest");  // uninstalled long ago
         AddKey(h + "/.wine", Key32(), "C:\\Program Files (x86)\\EverQuest");
         return MakeGame(h + "/.wine/drive_c/Program Files (x86)/EverQuest");
     },
     [](const QString& h) { return h + "/.wine/drive_c"; }},
    {"AKeyWithoutPathDoesNotBorrowALaterKeysPath",
     [](const QString& h) {
         // The file ends up with the game's key, holding only "Other", directly followed by an
         // unrelated key with a Path. A reader that does not start afresh at each section header
         // would take C:\EverQuest from the second.
         MakePrefix(h + "/.wine", QString(), QString());
         AddKey(h + "/.wine", "Software\\Elsewhere", "C:\\EverQuest");
         QFile f(h + "/.wine/system.reg");
         f.open(QIODevice::ReadWrite);
         QByteArray text = f.readAll();
         // The game's key with no Path of its own, then one that has it.
         text.replace("[Software\\\\Elsewhere]", "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\"
                                               "Everquest.exe] 1\n\"Other\"=\"x\"\n\n[Software\\\\Elsewhere]");
         f.resize(0);
         f.write(text);
         // The folder the neighbour's Path names is a complete game, so borrowing that value would
         // yield a usable result and fail the test instead of going unnoticed.
         MakeGame(h + "/.wine/drive_c/EverQuest");
         return QString();
     },
     [](const QString& h) { return h + "/.wine/drive_c"; }},
    {"APickerOpensDeepInsideThePrefix",
     [](const QString& h) {
         MakePrefix(h + "/.wine", Key64(), "C:\\Games\\Sony\\EverQuest\\Live");  // removed but for two levels
         // Of Games\Sony\EverQuest\Live only the first two levels remain, in another letter case.
         // The walk up stops at the deepest one that exists, and the answer carries the spelling
         // on disk, games/SONY.
         QDir().mkpath(h + "/.wine/drive_c/games/SONY");
         return QString();
     },
     [](const QString& h) { return h + "/.wine/drive_c/games/SONY"; }},
    {"SteamLibraryOnASecondDisk",
     [](const QString& h) {
         // The path to the game takes three steps: this listing names mnt/games as the second
         // library, the app's manifest there gives the installdir, and that is looked up under
         // steamapps/common. The text also holds a comment line and a nested "apps" block, which
         // the reader must get past.
         Write(h + "/.local/share/Steam/steamapps/libraryfolders.vdf",
               "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + QFile::encodeName(h) +
                   "/.local/share/Steam\"\n\t}\n\t// the second disk\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" +
                   QFile::encodeName(h) + "/mnt/games\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"205710\"\t\t\"123\"\n\t\t}\n\t}\n}\n");
         Write(h + "/mnt/games/steamapps/appmanifest_205710.acf",
               "\"AppState\"\n{\n\t\"appid\"\t\t\"205710\"\n\t\"name\"\t\t\"EverQuest\"\n\t\"installdir\"\t\t\"EverQuest\"\n}\n");
         return MakeGame(h + "/mnt/games/steamapps/common/EverQuest");
     },
     [](const QString&) { return QString(); }},
    {"NotValidRegistrationThenAValidSteamInstall",
     [](const QString& h) {
         MakePrefix(h + "/.wine", Key64(), "C:\\Games\\EverQuest\\Old");
         MakeGame(h + "/.wine/drive_c/Games/EverQuest");
         // The registered folder, Old, does not exist, and its parent now lacks a file, so neither
         // can pass for the game. The search has to go on to Steam, while the picker's start still
         // comes from the broken registration.
         QFile::remove(h + "/.wine/drive_c/Games/EverQuest/eqclient.ini");  // eqgame.exe installs lack a file
         Write(h + "/.steam/steam/steamapps/appmanifest_205710.acf", "\"AppState\" { \"installdir\" \"EQ\" }");
         return MakeGame(h + "/.steam/steam/steamapps/common/EQ");
     },
     // The first candidate does not exist: its nearest existing parent.
     [](const QString& h) { return h + "/.wine/drive_c/Games/EverQuest"; }},
    {"ProtonPrefixOfTheSteamApp",
     [](const QString& h) {
         QDir().mkpath(h + "/.local/share/Steam/steamapps");
         // Here even the drive letter is in lower case, and c:\eq has to match the folder EQ. The
         // prefix sits under compatdata in a folder named after the app's number.
         MakePrefix(h + "/.local/share/Steam/steamapps/compatdata/205710/pfx", Key64(), "c:\\eq");
         return MakeGame(h + "/.local/share/Steam/steamapps/compatdata/205710/pfx/drive_c/EQ");
     },
     [](const QString& h) { return h + "/.local/share/Steam/steamapps/compatdata/205710/pfx/drive_c"; }},
    {"LutrisPrefix",
     [](const QString& h) {
         Write(h + "/.config/lutris/games/everquest-1.yml",
               "game:\n  exe: eqgame.exe\n  prefix: " + QFile::encodeName(h) + "/Games/eq-prefix\nwine:\n  version: x\n");
         // A file that does not parse lies beside the good one; it must be skipped without ending
         // the search of the folder.
         Write(h + "/.config/lutris/games/broken.yml", "game: [unclosed\n");
         MakePrefix(h + "/Games/eq-prefix", Key64(), "C:\\EverQuest");
         return MakeGame(h + "/Games/eq-prefix/drive_c/EverQuest");
     },
     [](const QString& h) { return h + "/Games/eq-prefix/drive_c"; }},
    {"OldFormSteamLibraryListing",
     [](const QString& h) {
         // In this older form the library's path is the value of the numbered key itself, not a
         // "path" inside a block. TimeNextStatsReport is a plain value at the same level and must
         // not be taken for a library.
         Write(h + "/.steam/steam/steamapps/libraryfolders.vdf",
               "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n\t\"1\"\t\t\"" +
                   QFile::encodeName(h) + "/old-disk\"\n}\n");
         Write(h + "/old-disk/steamapps/appmanifest_205710.acf", "\"AppState\" { \"installdir\" \"EverQuest\" }");
         return MakeGame(h + "/old-disk/steamapps/common/EverQuest");
     },
     [](const QString&) { return QString(); }},
    {"WinePrefixVariableBeforeDotWine",
     [](const QString& h) {
         MakePrefix(h + "/.wine", Key64(), "C:\\EverQuest");
         MakeGame(h + "/.wine/drive_c/EverQuest");
         MakePrefix(h + "/chosen", Key64(), "C:\\EverQuest");
         // Both prefixes hold a valid game, so only the order of the search decides. With .wine
         // looked at first, the result would be a usable folder but the wrong one.
         qputenv("WINEPREFIX", QFile::encodeName(h + "/chosen"));
         return MakeGame(h + "/chosen/drive_c/EverQuest");
     },
     [](const QString& h) { return h + "/chosen/drive_c"; }},
    {"LutrisGamesInTheDataFolder",
     [](const QString& h) {
         Write(h + "/.local/share/lutris/games/eq.yml", "game:\n  prefix: " + QFile::encodeName(h) + "/lutris-eq\n");
         MakePrefix(h + "/lutris-eq", Key32(), "C:\\EverQuest");
         return MakeGame(h + "/lutris-eq/drive_c/EverQuest");
     },
     [](const QString& h) { return h + "/lutris-eq/drive_c"; }},
    {"NativeBottle",
     [](const QString& h) {
         const QString bottle = h + "/.local/share/bottles/bottles/EverQuest";
         MakePrefix(bottle, Key64(), "C:\\Games\\EQ");
         return MakeGame(bottle + "/drive_c/Games/EQ");
     },
     [](const QString& h) { return h + "/.local/share/bottles/bottles/EverQuest/drive_c"; }},
    {"FlatpakBottle",
     [](const QString& h) {
         const QString bottle = h + "/.var/app/com.usebottles.bottles/data/bottles/bottles/Games";
         MakePrefix(bottle, Key64(), "C:\\EverQuest");
         return MakeGame(bottle + "/drive_c/EverQuest");
     },
     [](const QString& h) { return h + "/.var/app/com.usebottles.bottles/data/bottles/bottles/Games/drive_c"; }},
    {"PrefixWithoutTheGame",
     [](const QString& h) {
         // Unlike the case with nothing anywhere, a prefix exists here, so the picker has a
         // drive_c to open in though no candidate was registered.
         MakePrefix(h + "/.wine", QString(), QString());
         return QString();
     },
     [](const QString& h) { return h + "/.wine/drive_c"; }},
    {"NothingAnywhere", [](const QString&) { return QString(); }, [](const QString&) { return QString(); }},
};

// The table's cases run in the suite Places/Registration and the plain tests below in
// Registration, so sharing the name does not mix two fixtures in one suite.
class Registration : public ::testing::TestWithParam<RegistrationCase> {};

TEST_P(Registration, FindsTheGameWhereThePlayerKeepsIt) {
    testsupport::ScopedUserFolders folders;
    const QString expected = GetParam().make(folders.Home());
    const GameRegistration found = FindGameRegistration();
    EXPECT_EQ(found.ownHive, std::nullopt);  // our own store was never touched
    const auto chosen = RegisteredGameFolder(found);
    if (expected.isEmpty()) {
        // Unusable paths found in prefixes give no answer at all. That differs from an empty
        // string, which the next test expects for a key in our own hive that has no Path.
        EXPECT_EQ(chosen, std::nullopt);
    } else {
        ASSERT_TRUE(chosen.has_value());
        // Compared in canonical form because the folder may be reached through links such as
        // dosdevices/d:. The picker's start below is compared as text, so its spelling has to
        // match exactly.
        EXPECT_EQ(QFileInfo(*chosen).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
    }
    EXPECT_EQ(PickerStartFolder(found), GetParam().pickerStart(folders.Home()));
}

INSTANTIATE_TEST_SUITE_P(Places, Registration, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// One tree is changed step by step, and the search is run anew after each change; the steps build
// on each other and cannot be reordered.
TEST(Registration, OurOwnHiveComesFirstAndKeepsItsResultWhenNothingIsUsable) {
    testsupport::ScopedUserFolders folders;
    const QString home = folders.Home();
    MakePrefix(home + "/.wine", Key64(), "C:\\EverQuest");
    const QString prefixGame = MakeGame(home + "/.wine/drive_c/EverQuest");
    // A key without "Path": today's answer is an empty candidate, and it stays so while nothing is usable.
    testsupport::PutKey(platform::RegRoot::Machine, settings::kGameAppPathsKey);
    // Without this file the prefix's folder is no longer a valid game, which leaves the empty
    // candidate as the only answer. The comparison holds only for an optional that contains an
    // empty string; one without a value would fail it.
    QFile::remove(prefixGame + "/EverQuest.exe");
    EXPECT_EQ(RegisteredGameFolder(FindGameRegistration()), QString());
    // Once the prefix's game is valid, it wins over the empty value...
    MakeGame(prefixGame);
    EXPECT_EQ(RegisteredGameFolder(FindGameRegistration()), QDir::cleanPath(prefixGame));
    // ...and a valid folder in our own hive wins over both.
    const QString own = MakeGame(folders.Root() + "/own");
    testsupport::PutValue(platform::RegRoot::Machine, settings::kGameAppPathsKey, "Path", own);
    EXPECT_EQ(RegisteredGameFolder(FindGameRegistration()), own);
}

TEST(Registration, AWindowsPathInOurOwnHiveIsFoundInsideThePrefixes) {
    testsupport::ScopedUserFolders folders;
    const QString home = folders.Home();
    MakePrefix(home + "/.wine", QString(), QString());
    QDir().mkpath(home + "/.wine/drive_c/Games");
    testsupport::PutValue(platform::RegRoot::Machine, settings::kGameAppPathsKey, "Path", "C:\\Games\\EQ");
    const QString cwd = folders.Root() + "/elsewhere";
    // On Linux a backslash is an ordinary character in a name, so this makes a single folder
    // called C:\Games inside the current one, as a decoy for code that treats the registered value
    // as a relative path.
    QDir().mkpath(cwd + "/C:\\Games");  // what reading it against the current folder would find
    const testsupport::ScopedCurrentFolder here(cwd);
    // Not there yet: the picker opens inside the prefix, where the path leads.
    EXPECT_EQ(PickerStartFolder(FindGameRegistration()), home + "/.wine/drive_c/Games");
    // Installed: the registered folder is the prefix's.
    const QString game = MakeGame(home + "/.wine/drive_c/Games/EQ");
    EXPECT_EQ(RegisteredGameFolder(FindGameRegistration()), QDir::cleanPath(game));
}

TEST(Registration, AFirstStartWithOnlyAPrefixNeedsNoPicker) {
    testsupport::ScopedUserFolders folders;
    MakePrefix(folders.Home() + "/.wine", Key64(), "C:\\EverQuest");
    const QString game = MakeGame(folders.Home() + "/.wine/drive_c/EverQuest");
    // Execute only counts and Folder returns nothing, so the expected folder cannot have come from
    // the picker, and the count shows whether it was opened.
    struct Picker : FolderPicker {
        void Execute(const QString&) override { ++asked; }
        QString Folder() const override { return {}; }
        int asked = 0;
    } picker;
    const testsupport::ScopedLaunch plain(lmDefault);
    const GameFolderResult r = GetGameFolder(&picker);
    EXPECT_EQ(r.folder, QDir::cleanPath(game));
    EXPECT_EQ(r.warning, gwNone);
    EXPECT_EQ(picker.asked, 0);
}

TEST(Registration, ACrowdedHomeIsSearchedOnlySoFarAndEachFolderOnce) {
    testsupport::ScopedUserFolders folders;
    const QString home = folders.Home();
    MakePrefix(home + "/.wine", QString(), QString());
    const QString bottles = home + "/.local/share/bottles/bottles";
    QDir().mkpath(bottles);
    // The same prefix again through a link, and many bottles more than any machine has.
    ASSERT_TRUE(QFile::link(home + "/.wine", bottles + "/aaa-same-as-wine"));
    // The numbers are padded to three digits, b000 to b399, and the link's name sorts before them
    // all. In name order it falls well inside the limit, so its absence from the result must come
    // from its being recognised as .wine.
    for (int i = 0; i < 400; ++i) QDir().mkpath(bottles + QString("/b%1").arg(i, 3, 10, QChar('0')));
    QByteArray listing = "\"libraryfolders\"\n{\n";
    for (int i = 0; i < 400; ++i) {
        const QString library = home + QString("/lib%1").arg(i);
        QDir().mkpath(library);
        listing += "\"" + QByteArray::number(i) + "\" { \"path\" \"" + QFile::encodeName(library) + "\" }\n";
        // Each library is listed a second time with "/." at its end: other text, the same folder.
        // Dropping duplicates by comparing strings alone would keep both.
        listing += "\"" + QByteArray::number(i) + "b\" { \"path\" \"" + QFile::encodeName(library) + "/.\" }\n";
    }
    Write(home + "/.steam/steam/steamapps/libraryfolders.vdf", listing + "}\n");

    const GameRegistration found = FindGameRegistration();
    // The fixture has 401 different prefixes, .wine and 400 bottles, so this can hold only while
    // kMostSearched is no greater than that. The libraries below come to 401 too; raising the
    // limit further needs larger loops.
    EXPECT_EQ(found.prefixes.size(), kMostSearched);
    EXPECT_EQ(found.prefixes.front(), home + "/.wine");
    EXPECT_EQ(found.prefixes.filter("aaa-same-as-wine").size(), 0);
    // This catches only equal strings; the check for the link's name above covers one folder under
    // two names.
    QStringList unique = found.prefixes;
    unique.removeDuplicates();
    EXPECT_EQ(unique.size(), found.prefixes.size());
    const QStringList libraries = SteamLibraries(home);
    EXPECT_EQ(libraries.size(), kMostSearched);
    // The pattern is anchored at the end, so a library kept in its "/." spelling would not be
    // counted and the number would fall short.
    EXPECT_EQ(libraries.filter(QRegularExpression("/lib[0-9]+$")).size(), kMostSearched - 1);  // and the root
}

TEST(Registration, PathsThatAreNotTextAreFollowedByTheirBytes) {
    testsupport::ScopedUserFolders folders;
    MakePrefix(folders.Root() + "/prefix", Key64(), "C:\\EverQuest");
    const QString game = MakeGame(folders.Root() + "/prefix/drive_c/EverQuest");
    // The prefix as another locale named it, with a byte that is not UTF-8.
    const QByteArray named = QFile::encodeName(folders.Root()) + "/pr\xe9" "fix";
    // The link is made and WINEPREFIX set from raw bytes, so the odd byte gets there without
    // passing through a QString. The literal for the name is split after \xe9 because the f that
    // follows is a hex digit and would be read as part of the escape.
    ASSERT_EQ(::symlink("prefix", named.constData()), 0);
    qputenv("WINEPREFIX", named);
    const GameRegistration found = FindGameRegistration();
    ASSERT_FALSE(found.prefixes.isEmpty());
    // A path held as a QString has to turn back into exactly the bytes it came from; a replacement
    // character in place of the odd byte would name a file that does not exist.
    EXPECT_EQ(platform::PathToBytes(found.prefixes.front()), named);
    const auto chosen = RegisteredGameFolder(found);
    ASSERT_TRUE(chosen.has_value());
    // The answer keeps the name the player gave, the link, and is not resolved to the real folder
    // called prefix.
    EXPECT_EQ(platform::PathToBytes(*chosen), named + "/drive_c/EverQuest");

    // Kept in our own hive, the folder reads back as the same bytes and is usable.
    settings::StorePickedGameFolder(platform::PathFromBytes(named + "/drive_c/EverQuest"));
    // With the variable gone the search no longer leads to this prefix, which lies outside HOME,
    // so the folder below can only come from the stored value. No picker is passed either.
    qunsetenv("WINEPREFIX");
    const testsupport::ScopedLaunch plain(lmDefault);
    const GameFolderResult r = GetGameFolder(nullptr);
    EXPECT_EQ(platform::PathToBytes(r.folder), named + "/drive_c/EverQuest");
    EXPECT_FALSE(BadGameFolder(r.folder));
    EXPECT_TRUE(QFileInfo(game).isDir());
    ::unlink(named.constData());
}

TEST(WinePaths, MapThroughDosdevicesOrNotAtAll) {
    testsupport::ScopedUserFolders folders;
    const QString p = folders.Home() + "/pfx";
    MakePrefix(p, QString(), QString());
    // The deepest folder that exists is Daybreak. In the first row the levels up to it take their
    // spelling from the disk, and EverQuest, which is not there, is appended as written: a path
    // need not exist to be mapped.
    QDir().mkpath(p + "/drive_c/Program Files (x86)/Daybreak");
    const struct {
        const char* windows;
        QString mapped;  // "" for not mappable
    } cases[] = {
        {"C:\\program files (x86)\\DAYBREAK\\EverQuest", p + "/drive_c/Program Files (x86)/Daybreak/EverQuest"},
        {"c:/Program Files (x86)", p + "/drive_c/Program Files (x86)"},
        {"\"C:\\Program Files (x86)\"", p + "/drive_c/Program Files (x86)"},
        {"E:\\Games", ""},          // no such drive in this prefix
        {"C:\\..\\..\\etc", ""},    // never out of the drive
        {"\\\\server\\share", ""},
        {"EverQuest", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windows);
        const auto mapped = MapWindowsPath(p, c.windows);
        // An empty string in the table stands for no mapping at all, so the function must return
        // no value, not an empty path.
        if (c.mapped.isEmpty()) {
            EXPECT_EQ(mapped, std::nullopt);
        } else {
            EXPECT_EQ(mapped, c.mapped);
        }
    }
}

TEST(KeyValues, ReadsSteamsFilesAndRefusesBrokenOnes) {
    // One text with the forms the reader must accept: a comment, escaped characters, words without
    // quotes, a block on a single line and a condition in brackets after a value.
    const auto good = ParseKeyValues(
        "// comment\n\"AppState\"\n{\n\t\"name\"\t\"Ever\\\"Quest\\\\\"\n\tbare value\n\t\"Nested\" { \"a\" \"1\" [$WIN32] }\n}\n");
    ASSERT_TRUE(good.has_value());
    ASSERT_EQ(good->size(), 1u);
    const KeyValue& app = (*good)[0];
    EXPECT_EQ(app.Find("NAME")->value, "Ever\"Quest\\");
    EXPECT_EQ(app.Find("bare")->value, "value");
    EXPECT_EQ(app.Find("nested")->Find("a")->value, "1");
    // In order: a block never closed, a close with no block, a string without its end, a key
    // without a value, and a block without a key. Each makes the whole text fail; no partial
    // result is returned.
    for (const char* broken : {"\"a\" {", "\"a\" }", "\"a\" \"b", "\"lonely\"", "{ }"}) {
        SCOPED_TRACE(broken);
        EXPECT_EQ(ParseKeyValues(broken), std::nullopt);
    }
    std::string deep;
    // No block is ever closed, so the text is malformed whatever its depth. What the depth adds is
    // that the reader must refuse it without recursing 10000 levels, which could end the process
    // instead of returning no value.
    for (int i = 0; i < 10000; ++i) deep += "\"k\" { ";
    EXPECT_EQ(ParseKeyValues(deep), std::nullopt);  // no stack to exhaust
}

}  // namespace
