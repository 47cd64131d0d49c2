/*
 * Drives the settings store against temporary user folders and checks both what it reads back and
 * what bytes it leaves on disk. Tests either write through RegistryStore or plant hive text by
 * hand, then look at the result through a store, through RegHive directly or as raw file text.
 * Each root is a hive file of its own, and parsed hives are cached, so a few tests drop the cache
 * or parse the file themselves to see the disk and not memory. Cases that need a permission
 * refused, a changed environment or a killed writer run in a child process. The temporary folders
 * have to be set up before anything asks for a hive's path.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <optional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/registry/Registry.h"
#include "platform/system/AtomicFile.h"
#include "platform/registry/RegHive.h"
#include "platform/system/RegularFile.h"
#include "platform/system/UserHome.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ScopedSeams.h"

using namespace platform;

namespace {

// Lowest byte first, the order a hive's number data has: 0xDEADBEEF becomes EF BE AD DE, and 7
// becomes 07 00 00 00.
QByteArray Dword(std::uint32_t v) {
    QByteArray d(4, '\0');
    for (int i = 0; i < 4; ++i) d[i] = char(v >> (8 * i));
    return d;
}

// Puts the given bytes in place as the whole hive, making the folder first since a fresh temporary
// home has none. The ASSERT leaves only this helper: when the open fails the failure is recorded,
// but the calling test goes on.
void WriteHive(RegRoot root, const QByteArray& text) {
    QDir().mkpath(RegistryFolder());
    QFile f(HivePath(root));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A thread beside the window's (the start's search) reads the settings into
// a cache of its own: the process's is never used from it, and takes in the
// hives it parsed when they are handed over.
TEST(Registry, AnotherThreadReadsIntoACacheOfItsOwnAndHandsItOver) {
    testsupport::ScopedUserFolders folders;
    WriteHive(RegRoot::Machine, "WINE REGISTRY Version 2\n[Software\\\\Tessivar\\\\Skarvel]\n\"EverQuestPath\"=\"/games/eq\"\n");
    // Starts from an empty process cache, so that finding the Machine hive absent from it after
    // the thread has run says something about the thread.
    ForgetLoadedHives();
    HiveCache cache;
    QString read;
    bool cachedThere = false;
    // The join at the end of this statement comes before the results are looked at, so the plain
    // variables the thread writes need no lock.
    std::thread([&] {
        // Declared before the store, so the thread's own cache is in force for the store's whole
        // life and for the check below it.
        const ThreadHives own(cache);
        RegistryStore store;
        store.SetRootKey(RegRoot::Machine);
        if (store.OpenKey("Software\\Tessivar\\Skarvel", false)) read = store.ReadString("EverQuestPath");
        cachedThere = HiveCachedForTests(RegRoot::Machine);
    }).join();
    EXPECT_EQ(read, "/games/eq");
    EXPECT_TRUE(cachedThere);
    EXPECT_FALSE(HiveCachedForTests(RegRoot::Machine));
    // Hands over the parsed hives themselves: nothing reads the file between this and the next
    // check, which already finds the Machine hive cached.
    AdoptHives(std::move(cache));
    EXPECT_TRUE(HiveCachedForTests(RegRoot::Machine));
}

// The values are checked twice: first by parsing the file itself, which proves type and bytes
// reached the disk, then through a store that asks with names in another case.
TEST(Registry, EveryValueTypeRoundTripsThroughTheHiveFile) {
    testsupport::ScopedUserFolders folders;
    // Holds what a quoted hive line has to escape: backslash, quotes, tab, line break, a control
    // character and letters beyond ASCII. The literal is split after \x01 because the digit 7
    // would otherwise be read as part of the same escape.
    const QString tricky = QString::fromUtf8("C:\\a \"b\"\t\n]\x01" "7 caf\u00e9 \u4e2d");
    // Data with zeros inside needs its length given, as QByteArray would otherwise stop at the
    // first zero. The ten bytes of "Multi" are the UTF-16 texts "a" and "b", each with its
    // terminator, and the closing empty one. "Odd" has a type with no name here and must keep its
    // number, and the empty name is the key's default value.
    const struct { const char* name; std::uint32_t type; QByteArray data; } values[] = {
        {"Text", kRegSz, TextToRegData(tricky)},
        {"Expand", kRegExpandSz, TextToRegData("%HOME%/x")},
        {"Multi", kRegMultiSz, QByteArray("a\0\0\0b\0\0\0\0\0", 10)},
        {"Number", kRegDword, Dword(0xDEADBEEF)},
        {"Blob", kRegBinary, QByteArray("\x00\x01\xFE\xFF", 4)},
        {"Odd", 0x12, QByteArray("xyz")},
        {"EmbeddedZero", kRegSz, QByteArray("a\0\0\0b\0\0\0", 8)},
        {"", kRegSz, TextToRegData("default")},
    };
    {
        RegistryStore store;
        store.SetRootKey(RegRoot::Machine);
        ASSERT_TRUE(store.OpenKey("Software\\Round\\Trip", true));
        for (const auto& v : values) store.WriteRaw(v.name, v.type, v.data);
    }
    QFile f(HivePath(RegRoot::Machine));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Parsed straight from the file's bytes, so a value that lived only in the store's cache would
    // be missing here.
    const auto hive = RegHive::Parse(f.readAll());
    ASSERT_TRUE(hive.has_value());
    const RegKey* key = hive->Find("Software\\Round\\Trip");
    ASSERT_NE(key, nullptr);
    for (const auto& v : values) {
        SCOPED_TRACE(v.name);
        const RegValue* got = key->Find(v.name);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->type, v.type);
        // Compared as hex text so that a failure prints legible bytes, zeros included.
        EXPECT_EQ(got->data.toHex().toStdString(), v.data.toHex().toStdString());
    }
    RegistryStore store;
    store.SetRootKey(RegRoot::Machine);
    // Key and value names are found whatever their case, though they were written as
    // "Software\Round\Trip" and "Text".
    ASSERT_TRUE(store.OpenKey("software\\ROUND\\trip", false));
    EXPECT_EQ(store.ReadString("text"), tricky);
    EXPECT_EQ(store.ReadString("Expand"), "%HOME%/x");  // read as stored, nothing expanded
    EXPECT_EQ(store.ReadString("EmbeddedZero"), "a");   // a text ends at its first zero
    EXPECT_EQ(store.ReadString("Absent"), "");
    EXPECT_EQ(store.ReadString(""), "default");
}

TEST(Registry, ValueOfAnotherTypeRaisesTheTypeError) {
    testsupport::ScopedUserFolders folders;
    RegistryStore store;
    store.SetRootKey(RegRoot::Machine);
    ASSERT_TRUE(store.OpenKey("Software\\Tessivar\\Skarvel", true));
    store.WriteRaw("EverQuestPath", kRegDword, Dword(7));
    store.WriteRaw("EmptyBlob", kRegBinary, QByteArray());
    // Caught by hand and not with EXPECT_THROW because the wording, with the value's name in it,
    // is checked too. FAIL ends the test when nothing is thrown.
    try {
        store.ReadString("EverQuestPath");
        FAIL() << "no error raised";
    } catch (const RegistryError& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for 'EverQuestPath'");
    }
    EXPECT_EQ(store.ReadString("EmptyBlob"), "");  // an empty value of any type reads as empty text
}

TEST(Registry, HandWrittenWineHiveReads) {
    testsupport::ScopedUserFolders folders;
    // One hive with the forms a file from elsewhere may hold: comment and # lines, a number after
    // the key, a single CRLF line, typed text, and @ for the default value. The hex(1) bytes 41 00
    // 42 00 43 00 00 00, continued over two lines, are UTF-16 for "ABC" and its terminator. In
    // "Quoted", \x00e9 is four hex digits and \101 is octal for 65, the letter A.
    WriteHive(RegRoot::User,
              "WINE REGISTRY Version 2\n"
              ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
              "\n#arch=win64\n\n"
              "[Software\\\\Tessivar\\\\Skarvel\\\\Vantrel] 1703212345\n"
              "#time=1da34c1f2a3b4c5\n"
              "\"Left\"=\"120\"\r\n"
              "\"Top\"=str(2):\"80\"\n"
              "\"Width\"=dword:00000280\n"
              "\"Notes\"=hex(1):41,00,42,00,\\\n"
              "  43,00,00,00\n"
              "@=\"user default\"\n"
              "\"Quoted\"=\"say \\\"hi\\\" \\x00e9\\101\"\n");
    // No root is set: a new store works on the User root, the one the hive was just written for.
    RegistryStore store;
    ASSERT_TRUE(store.OpenKey("Software\\Tessivar\\Skarvel\\Vantrel", false));
    EXPECT_EQ(store.ReadString("Left"), "120");
    EXPECT_EQ(store.ReadString("Top"), "80");
    EXPECT_EQ(store.ReadString("Notes"), "ABC");
    EXPECT_EQ(store.ReadString(""), "user default");
    EXPECT_EQ(store.ReadString("Quoted"), QString::fromUtf8("say \"hi\" \u00e9A"));
    // The line is well formed, but it holds a number, and a number is not turned into text.
    EXPECT_THROW(store.ReadString("Width"), RegistryError);
    // The parents of a key exist and open like any key.
    EXPECT_TRUE(store.OpenKey("Software\\Tessivar", false));
    EXPECT_FALSE(store.OpenKey("Software\\Elsewhere", false));
}

TEST(Registry, CreatingAKeyCreatesItsParents) {
    testsupport::ScopedUserFolders folders;
    RegistryStore store;
    store.SetRootKey(RegRoot::Machine);
    // Opening without the create flag leaves nothing behind, so the key is still absent for the
    // next line to make.
    ASSERT_FALSE(store.OpenKey("A\\B\\C", false));
    ASSERT_TRUE(store.OpenKey("A\\B\\C", true));
    store.CloseKey();
    // Only the deepest key was asked for, yet its parent opens on its own, and under another case.
    EXPECT_TRUE(store.OpenKey("a\\b", false));
    store.SetRootKey(RegRoot::User);
    EXPECT_FALSE(store.OpenKey("A", false));  // the other root is another hive
}

TEST(Registry, NumbersReadAsTheStoreReadsThem) {
    // Leading spaces and a sign are accepted, but anything after the digits makes the whole text
    // 0: "12abc" is not 12, and "4 " is not 4. A number out of range is 0 as well, not the nearest
    // limit, so 2147483647 reads as itself and 2147483648 as 0. The smallest int is spelled as a
    // subtraction because 2147483648 alone does not fit an int.
    const struct { const char* text; int value; } cases[] = {
        {"120", 120}, {"  42", 42}, {"-4", -4}, {"+7", 7}, {"", 0}, {"abc", 0}, {"12abc", 0},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"2147483648", 0}, {"99999999999", 0},
        {"-", 0}, {" ", 0}, {"4 ", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(Registry, UnwritableHiveOrFolderSkipsTheBlock) {
    testsupport::ScopedUserFolders folders;
    {
        // The value has to exist before access is taken away. Otherwise an empty read in the child
        // could just mean there was nothing to read.
        RegistryStore store;
        store.SetRootKey(RegRoot::Machine);
        ASSERT_TRUE(store.OpenKey("Software\\Tessivar\\Skarvel", true));
        store.WriteString("EverQuestPath", "/games/eq");
    }
    testsupport::OpenToEveryone(folders.Config());
    const QByteArray hive = QFile::encodeName(HivePath(RegRoot::Machine));
    const QByteArray folder = QFile::encodeName(RegistryFolder());
    const QByteArray before = QByteArray::fromStdString(testsupport::ReadText(HivePath(RegRoot::Machine)));

    // A read-only hive, then a read-only folder: refused even to root's children.
    for (int round = 0; round < 2; ++round) {
        // Round 0 has the hive at 0444 in an open folder, round 1 a writable hive in a folder at
        // 0555. Each alone must be enough for a refusal.
        SCOPED_TRACE(round == 0 ? "read-only hive" : "read-only folder");
        ::chmod(hive.constData(), round == 0 ? 0444 : 0666);
        ::chmod(folder.constData(), round == 0 ? 0777 : 0555);
        // The child can report only through its exit code, so each failed step has a number of its
        // own, and 0 means all held.
        const int code = testsupport::RunUnprivileged([] {
            RegistryStore store;
            store.SetRootKey(RegRoot::Machine);
            // Even an open that creates nothing is refused when the hive could not be saved,
            // although the file itself is readable.
            if (store.OpenKey("Software\\Tessivar\\Skarvel", false)) return 1;
            if (store.OpenKey("Software\\Tessivar\\Skarvel\\Vantrel", true)) return 2;
            // With no key open the read gives empty text and raises no error.
            if (store.ReadString("EverQuestPath") != "") return 3;
            return 0;
        });
        EXPECT_EQ(code, 0);
        // Proof that the child could read and would have had the value had it been allowed.
        const int control = testsupport::RunUnprivileged([] {
            QFile f(HivePath(RegRoot::Machine));
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("/games/eq") ? 0 : 1;
        });
        EXPECT_EQ(control, 0);
    }
    ::chmod(folder.constData(), 0777);
    EXPECT_EQ(testsupport::ReadText(HivePath(RegRoot::Machine)), before.toStdString());
}

TEST(Registry, WriteRejectedAfterOpeningRaisesTheSetDataError) {
    testsupport::ScopedUserFolders folders;
    testsupport::OpenToEveryone(folders.Root());
    // The child makes this folder itself and so owns it, which it must to be allowed to change the
    // mode of the folder inside.
    const QString own = folders.Root() + "/own";
    const int code = testsupport::RunUnprivileged([own] {
        // Set in the child only, so the parent's environment stays as it was.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(own));
        RegistryStore store;
        // Creating the key goes through while the folder is still writable, so the refusal that
        // follows belongs to the write and not to the open.
        if (!store.OpenKey("Software\\X", true)) return 1;
        ::chmod(QFile::encodeName(RegistryFolder()).constData(), 0555);  // the folder closes after the open
        try {
            store.WriteString("Left", "1");
        } catch (const RegistryError& e) {
            return std::string(e.what()) == "Failed to set data for 'Left'" ? 0 : 2;
        }
        // Reached only when the write raised nothing.
        return 3;
    });
    EXPECT_EQ(code, 0);
}

TEST(Registry, SaveKilledMidwayLeavesThePreviousHive) {
    testsupport::ScopedUserFolders folders;
    {
        RegistryStore store;
        ASSERT_TRUE(store.OpenKey("Software\\Tessivar\\Skarvel\\Vantrel", true));
        store.WriteString("Left", "100");
    }
    const std::string before = testsupport::ReadText(HivePath(RegRoot::User));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Dies half way through writing the replacement.
        ReplaceFileWith(QFile::encodeName(HivePath(RegRoot::User)).toStdString(), [](int fd) {
            // A valid header and a key line cut short: had these bytes taken the hive's name,
            // "Left" would be gone. The write below leaves out the literal's closing zero with
            // sizeof half - 1.
            const char half[] = "WINE REGISTRY Version 2\n[Software\\\\Tess";
            // A plain exit here makes the parent's WIFSIGNALED check fail, so a child that never
            // wrote its half cannot pass for a killed one.
            if (::write(fd, half, sizeof half - 1) < 0) ::_exit(1);
            ::raise(SIGKILL);
            // Not reached after SIGKILL, but the callback has to return a bool.
            return true;
        });
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Shows that the child died by a signal, inside the callback, and did not end by the ordinary
    // exit after it.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(testsupport::ReadText(HivePath(RegRoot::User)), before);
    RegistryStore store;
    ASSERT_TRUE(store.OpenKey("Software\\Tessivar\\Skarvel\\Vantrel", false));
    EXPECT_EQ(store.ReadString("Left"), "100");

    // The killed writer's temporary had no name: nothing is left of it.
    QStringList left = QDir(RegistryFolder()).entryList({".lumivale-*"}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();

    // One killed between naming and renaming (or where the file system has no
    // unnamed files) goes with a later save once it is old; a young one stays,
    // and so does everything that cannot be proven to be such a leftover.
    const QString folder = RegistryFolder();
    const auto make = [&](const QString& name) {
        QFile f(folder + "/" + name);
        return f.open(QIODevice::WriteOnly);
    };
    // Only .lumivale-0ld0Ld is to be swept. The others each miss one mark of a leftover: y0ung1 is
    // recent, "notes" is a character short, the one with ~ is a character long, and n0b0dy gets
    // another owner below.
    for (const char* name : {".lumivale-0ld0Ld", ".lumivale-y0ung1", ".lumivale-notes", ".lumivale-0ld0Ld~",
                             ".lumivale-n0b0dy", "users-file"})
        ASSERT_TRUE(make(name)) << name;
    ASSERT_TRUE(QFile::link(folder + "/users-file", folder + "/.lumivale-l1nk00"));
    // A second name for the same file. It shares the inode of users-file and therefore its old
    // time too, so age is not what keeps it.
    ASSERT_EQ(::link(QFile::encodeName(folder + "/users-file").constData(),
                     QFile::encodeName(folder + "/.lumivale-tw1ce1").constData()), 0);
    // Gives the file to another user, which on Linux takes root's rights; this test has to run
    // with them.
    ASSERT_EQ(::lchown(QFile::encodeName(folder + "/.lumivale-n0b0dy").constData(), 65534, 65534), 0);
    // 7200 seconds back, for both the access and the modification time.
    const timeval twoHoursAgo[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
    for (const char* name : {".lumivale-0ld0Ld", ".lumivale-notes", ".lumivale-0ld0Ld~", ".lumivale-n0b0dy", "users-file"})
        ASSERT_EQ(::utimes(QFile::encodeName(folder + "/" + name).constData(), twoHoursAgo), 0) << name;
    // Ages the link itself; utimes would follow it and change users-file.
    ASSERT_EQ(::lutimes(QFile::encodeName(folder + "/.lumivale-l1nk00").constData(), twoHoursAgo), 0);
    // Any save does the sweep, so an unrelated value is enough to set it off.
    store.WriteString("Top", "5");
    left = QDir(folder).entryList({".lumivale-*"}, QDir::Files | QDir::Hidden | QDir::System);
    left.sort();
    // Six names remain of the seven with the prefix: just .lumivale-0ld0Ld has gone.
    EXPECT_EQ(left, (QStringList{".lumivale-0ld0Ld~", ".lumivale-l1nk00", ".lumivale-n0b0dy", ".lumivale-notes",
                                 ".lumivale-tw1ce1", ".lumivale-y0ung1"}))
        << left.join(' ').toStdString();
}

TEST(Registry, DamagedHiveIsKeptAsideAndTheStoreStartsEmpty) {
    testsupport::ScopedUserFolders folders;
    // Two kinds of damage: a file without the header, and one with a good header whose value
    // stands before any key.
    const QByteArray junk[] = {"not a registry at all\n", "WINE REGISTRY Version 2\n\"orphan\"=\"value\"\n"};
    for (const QByteArray& text : junk) {
        // In the second round this replaces the hive the first round saved, and no cache is
        // dropped in between, so the store also has to notice that the file has changed.
        WriteHive(RegRoot::Machine, text);
        RegistryStore store;
        store.SetRootKey(RegRoot::Machine);
        // The damaged hive counts as empty, so the key is absent; the next line creates it in a
        // new hive.
        EXPECT_FALSE(store.OpenKey("Software\\Tessivar\\Skarvel", false));
        ASSERT_TRUE(store.OpenKey("Software\\Tessivar\\Skarvel", true));
        store.WriteString("EverQuestPath", "/eq");
    }
    const QStringList kept = QDir(RegistryFolder()).entryList({"system.reg.damaged-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 2);  // the second damaged hive did not overwrite the first
    QStringList contents;
    for (const QString& name : kept)
        contents << QString::fromStdString(testsupport::ReadText(RegistryFolder() + "/" + name));
    contents.sort();
    // After sorting, the text with the capital W comes before the one with the small n, so the
    // order is the reverse of junk's.
    EXPECT_EQ(contents[0].toUtf8(), junk[1]);
    EXPECT_EQ(contents[1].toUtf8(), junk[0]);
    RegistryStore store;
    store.SetRootKey(RegRoot::Machine);
    ASSERT_TRUE(store.OpenKey("Software\\Tessivar\\Skarvel", false));
    EXPECT_EQ(store.ReadString("EverQuestPath"), "/eq");
}

}  // namespace

namespace {

TEST(Registry, AHiveThatCannotBeReadIsNeverOverwritten) {
    testsupport::ScopedUserFolders folders;
    testsupport::OpenToEveryone(folders.Config());
    const QByteArray hive = "WINE REGISTRY Version 2\n[Software\\\\Tessivar\\\\Skarvel]\n\"EverQuestPath\"=\"/games/eq\"\n";
    WriteHive(RegRoot::Machine, hive);
    // Called again because WriteHive has since made folders and a file that the first call could
    // not have covered.
    testsupport::OpenToEveryone(folders.Config());
    ::chmod(QFile::encodeName(HivePath(RegRoot::Machine)).constData(), 0222);  // writable, not readable
    const int code = testsupport::RunUnprivileged([] {
        for (int round = 0; round < 2; ++round) {  // refused for the whole run, not once
            RegistryStore store;
            store.SetRootKey(RegRoot::Machine);
            if (store.OpenKey("Software\\Tessivar\\Skarvel", false)) return 1;
            if (store.OpenKey("Software\\Tessivar\\Skarvel\\Vantrel", true)) return 2;
        }
        // The control: the other root, in the same folder, still works.
        RegistryStore store;
        store.SetRootKey(RegRoot::User);
        return store.OpenKey("Software\\Tessivar\\Skarvel\\Vantrel", true) ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
    // The child had the right to write the file, so only the store's own refusal can have kept
    // these bytes.
    EXPECT_EQ(testsupport::ReadText(HivePath(RegRoot::Machine)), hive.toStdString());
    // A hive that cannot be read is not taken for a damaged one: no copy is set aside under
    // another name.
    EXPECT_TRUE(QDir(RegistryFolder()).entryList({"system.reg.*"}, QDir::Files).isEmpty());
}

TEST(Registry, AHiveThatIsALinkStaysALink) {
    testsupport::ScopedUserFolders folders;
    const QString real = folders.Root() + "/elsewhere/system.reg";
    QDir().mkpath(folders.Root() + "/elsewhere");
    QDir().mkpath(RegistryFolder());
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("WINE REGISTRY Version 2\n[A]\n\"Kept\"=\"yes\"\n");
    }
    ASSERT_TRUE(QFile::link(real, HivePath(RegRoot::Machine)));
    {
        RegistryStore store;
        store.SetRootKey(RegRoot::Machine);
        ASSERT_TRUE(store.OpenKey("A", false));
        EXPECT_EQ(store.ReadString("Kept"), "yes");
        // The save has to replace the file the link points to. Renaming a new file onto the link's
        // own name would turn it into a plain file and leave the target stale.
        store.WriteString("Added", "1");
    }
    EXPECT_TRUE(QFileInfo(HivePath(RegRoot::Machine)).isSymLink());
    const std::string saved = testsupport::ReadText(real);
    EXPECT_NE(saved.find("\"Kept\"=\"yes\""), std::string::npos);
    EXPECT_NE(saved.find("\"Added\"=\"1\""), std::string::npos);
    EXPECT_TRUE(QDir(RegistryFolder()).entryList(QDir::Files | QDir::Hidden).contains("system.reg"));
    // The link is the only entry: no temporary stays beside it.
    EXPECT_EQ(QDir(RegistryFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(Registry, DeepKeysCostTheirOwnSizeAndNoMore) {
    testsupport::ScopedUserFolders folders;
    // 20,000 levels in one 60 KB line: storing each level with its whole path
    // would write about 600 MB.
    QString deep = "Software";
    // Two backslashes in the file stand for one separator, so each level adds three bytes: 8 +
    // 20,000 * 3 is 60,008.
    for (int i = 0; i < 20000; ++i) deep += "\\\\k";
    WriteHive(RegRoot::User, "WINE REGISTRY Version 2\n[" + deep.toUtf8() + "]\n\"V\"=\"1\"\n");
    {
        RegistryStore store;
        ASSERT_TRUE(store.OpenKey("Software\\k\\k", false));  // a level above still exists
        // A write to an unrelated key makes the store save the whole hive, the deep key with it.
        ASSERT_TRUE(store.OpenKey("Software\\Tessivar", true));
        store.WriteString("W", "2");
    }
    const std::string saved = testsupport::ReadText(HivePath(RegRoot::User));
    // Leaves room for the 60 KB line once with the rest around it, but not twice, which would
    // already pass 120,000 bytes.
    EXPECT_LT(saved.size(), std::size_t(100000));
    EXPECT_NE(saved.find("\"V\"=\"1\""), std::string::npos);
    // An empty key with no subkeys is kept as a section of its own.
    {
        RegistryStore store;
        ASSERT_TRUE(store.OpenKey("Software\\Empty", true));
    }
    RegistryStore store;
    EXPECT_TRUE(store.OpenKey("Software\\Empty", false));
    // The hive text has its backslashes doubled and OpenKey takes them single, so the path is
    // halved back before it is used.
    EXPECT_TRUE(store.OpenKey(QString(deep).replace("\\\\", "\\"), false));
}

}  // namespace

namespace {

TEST(Registry, AHexValueContinuedOntoTheLastLineReadsBack) {
    testsupport::ScopedUserFolders folders;
    WriteHive(RegRoot::User, "WINE REGISTRY Version 2\n[A]\n\"Blob\"=hex:01,02,\\\n  03,04");  // no newline at the end
    const auto hive = RegHive::Parse(QByteArray::fromStdString(testsupport::ReadText(HivePath(RegRoot::User))));
    ASSERT_TRUE(hive.has_value());
    const RegValue* v = hive->Find("A")->Find("Blob");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->data, QByteArray("\x01\x02\x03\x04", 4));
}

TEST(Registry, ACrlfHiveWithAHexValueContinuedOverLinesParses) {
    testsupport::ScopedUserFolders folders;
    // With CRLF ends the character before the line feed is a carriage return and not the
    // backslash, so the continuation has to be recognised across both.
    const QByteArray blob = "\"Blob\"=hex:01,02,\\\r\n  03,04,\\\r\n  05\r\n";
    WriteHive(RegRoot::User, "WINE REGISTRY Version 2\r\n[Software\\\\X] 1\r\n" + blob + "\"After\"=\"1\"\r\n");
    const auto hive = RegHive::Parse(QByteArray::fromStdString(testsupport::ReadText(HivePath(RegRoot::User))));
    ASSERT_TRUE(hive.has_value());
    const RegKey* key = hive->Find("Software\\X");
    ASSERT_NE(key, nullptr);
    const RegValue* v = key->Find("Blob");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, kRegBinary);
    EXPECT_EQ(v->data, QByteArray("\x01\x02\x03\x04\x05", 5));
    ASSERT_NE(key->Find("After"), nullptr);  // the value after it is a line of its own
    EXPECT_EQ(RegDataToText(key->Find("After")->data), "1");
    // A save that changes another value writes the continued one back as it was.
    {
        RegistryStore store;
        ASSERT_TRUE(store.OpenKey("Software\\X", false));
        // Changes only "After", so the save has to carry "Blob" along untouched.
        store.WriteString("After", "2");
    }
    const QByteArray saved = QByteArray::fromStdString(testsupport::ReadText(HivePath(RegRoot::User)));
    // The exact text is looked for, with its folds and CRLF ends; the same five bytes laid out on
    // one line would not match.
    EXPECT_TRUE(saved.contains(blob)) << saved.toStdString();
}

// Each step of a replacement, in order; the temporary must reach the disk before it takes the name.
std::vector<std::string> gSteps;

TEST(Registry, ASaveReachesTheDiskBeforeItTakesTheHivesName) {
    testsupport::ScopedUserFolders folders;
    // The first round has no hive on disk and the second replaces the one the first left, so both
    // ways of giving the file its name are watched.
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing hive" : "a new hive");
        gSteps.clear();
        ReplaceSteps steps;
        // The comma operator notes the step and then returns the real call's result, so the save
        // truly happens while it is recorded.
        steps.fsync = [](int fd) { return gSteps.push_back("fsync"), ::fsync(fd); };
        steps.rename = [](const char* a, const char* b) { return gSteps.push_back("rename"), ::rename(a, b); };
        steps.linkat = [](int d1, const char* a, int d2, const char* b, int f) {
            return gSteps.push_back("link"), ::linkat(d1, a, d2, b, f);
        };
        {
            // Lives only for this block, around the store, so the watched steps are in force for
            // the whole save.
            const testsupport::ScopedReplaceSteps watched(steps);
            RegistryStore store;
            ASSERT_TRUE(store.OpenKey("Software\\X", true));
            store.WriteString("V", existing ? "2" : "1");
        }
        // Needed before front(), which must not be called on an empty vector.
        ASSERT_FALSE(gSteps.empty());
        EXPECT_EQ(gSteps.front(), "fsync") << "named before it was on disk";
        // Some step that gives the name must have been seen as well; a list of nothing but fsync
        // would pass the check above.
        EXPECT_NE(std::find_if(gSteps.begin(), gSteps.end(), [](auto& s) { return s != "fsync"; }), gSteps.end());
    }
}

}  // namespace

namespace {

TEST(Registry, ADeletedValueIsGoneInOurHivesAndInOthers) {
    testsupport::ScopedUserFolders folders;
    // The line "left"=- deletes the value set two lines earlier as "Left", so names match without
    // regard to case here too, and "Top" and "Width" around it stay.
    const QByteArray text =
        "WINE REGISTRY Version 2\n[Software\\\\Tessivar\\\\Skarvel\\\\Vantrel] 1\n"
        "\"Left\"=\"120\"\n\"Top\"=\"80\"\n\"left\"=-\n\"Width\"=\"700\"\n";
    WriteHive(RegRoot::User, text);
    {
        RegistryStore store;
        ASSERT_TRUE(store.OpenKey("Software\\Tessivar\\Skarvel\\Vantrel", false));
        EXPECT_EQ(store.ReadString("Left"), "");
        EXPECT_EQ(store.ReadString("Top"), "80");
        // Forces a save, to see that neither the deleted value nor the line that deleted it is
        // written back.
        store.WriteString("Width", "640");
    }
    const std::string saved = testsupport::ReadText(HivePath(RegRoot::User));
    EXPECT_EQ(saved.find("Left"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("left"), std::string::npos) << saved;
    const QString key = "software\\tessivar\\skarvel\\vantrel";
    for (const char* name : {"Left", "LEFT"}) {
        // Reads straight from the text without a store. The key exists, so there is a result, but
        // it lacks the deleted value.
        const auto other = RegHive::ReadOneKey(text, key, name);
        ASSERT_TRUE(other.has_value());
        EXPECT_EQ(other->Find("Left"), nullptr);
    }
    const auto top = RegHive::ReadOneKey(text, key, "top");
    ASSERT_TRUE(top.has_value() && top->Find("Top") != nullptr);
    EXPECT_EQ(RegDataToText(top->Find("Top")->data), "80");
    EXPECT_EQ(top->Find("Width"), nullptr);  // only the value asked for
}

TEST(Registry, SettingAValueUnderAnotherCaseKeepsTheStoredSpelling) {
    testsupport::ScopedUserFolders folders;
    WriteHive(RegRoot::Machine, "WINE REGISTRY Version 2\n[Software\\\\X] 1\n\"EverQuestPath\"=\"/old\"\n");
    {
        RegistryStore store;
        store.SetRootKey(RegRoot::Machine);
        ASSERT_TRUE(store.OpenKey("Software\\X", false));
        // The name matches a value already there, so its data changes and its spelling in the file
        // stays "EverQuestPath".
        store.WriteString("EVERQUESTPATH", "/new");  // stored in the file so
        store.WriteString("Fresh", "1");
        store.WriteString("fRESH", "2");  // stored so earlier in this run
    }
    const std::string saved = testsupport::ReadText(HivePath(RegRoot::Machine));
    EXPECT_NE(saved.find("\"EverQuestPath\"=\"/new\"\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"Fresh\"=\"2\"\n"), std::string::npos) << saved;
    for (const char* other : {"EVERQUESTPATH", "/old", "fRESH", "\"Fresh\"=\"1\""})
        EXPECT_EQ(saved.find(other), std::string::npos) << other << " in " << saved;
}

TEST(Registry, TextThatIsNotUtf8IsWrittenBackByteForByte) {
    testsupport::ScopedUserFolders folders;
    // A Latin-1 "\xe9" in a value, as an old tool may have left it.
    const QByteArray odd = "\"Notes\"=\"caf\xe9 au lait\"";
    WriteHive(RegRoot::User, "WINE REGISTRY Version 2\n[Software\\\\X] 1\n" + odd + "\n\"Keep\"=\"1\"\n");
    {
        RegistryStore store;
        ASSERT_TRUE(store.OpenKey("Software\\X", false));
        // Both writes leave "Notes" alone, yet the save rewrites the file around it, so the odd
        // byte has to come through as it was read.
        store.WriteString("Keep", "2");
        store.WriteString("New", "3");
    }
    const QByteArray saved = QByteArray::fromStdString(testsupport::ReadText(HivePath(RegRoot::User)));
    EXPECT_TRUE(saved.contains(odd + "\n")) << saved.toStdString();
    // These three bytes are U+FFFD in UTF-8. Finding them would mean the value had been decoded as
    // text and encoded again.
    EXPECT_FALSE(saved.contains("\xef\xbf\xbd")) << "a U+FFFD was written";
    EXPECT_TRUE(saved.contains("\"Keep\"=\"2\"\n"));
    // Set anew, the value is written as the store writes any text.
    {
        RegistryStore store;
        ASSERT_TRUE(store.OpenKey("Software\\X", false));
        store.WriteString("Notes", QString::fromUtf8("caf\u00e9"));
    }
    const QByteArray rewritten = QByteArray::fromStdString(testsupport::ReadText(HivePath(RegRoot::User)));
    // A value set through the store leaves the file as plain ASCII: the accented letter is written
    // as the escape \x00e9.
    EXPECT_TRUE(rewritten.contains("\"Notes\"=\"caf\\x00e9\"\n")) << rewritten.toStdString();
}

TEST(Registry, AnOwnHiveLargerThanAnyOfOursIsRefusedForTheRunAndLeftAlone) {
    testsupport::ScopedUserFolders folders;
    const QByteArray head = "WINE REGISTRY Version 2\n[Software\\\\X] 1\n\"V\"=\"1\"\n";
    WriteHive(RegRoot::Machine, head);
    // Zeros to just past the bound (a sparse tail): 16 MiB and one byte.
    const QByteArray path = QFile::encodeName(HivePath(RegRoot::Machine));
    // 16 * 1024 * 1024 + 1 is 16,777,217 bytes. Growing a file with truncate fills it with zeros
    // without writing them out.
    ASSERT_EQ(::truncate(path.constData(), (16 << 20) + 1), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    RegistryStore store;
    store.SetRootKey(RegRoot::Machine);
    EXPECT_FALSE(store.OpenKey("Software\\X", false));
    // Being allowed to create does not help: starting an empty hive here would overwrite the large
    // one.
    EXPECT_FALSE(store.OpenKey("Software\\Y", true));
    struct stat after {};
    ASSERT_EQ(::stat(path.constData(), &after), 0);
    // Three signs that the file was left alone: a write in place would change its time, and a
    // replacement by renaming would change its inode.
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(QDir(RegistryFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"system.reg"});
    // The other root goes on as usual.
    store.SetRootKey(RegRoot::User);
    EXPECT_TRUE(store.OpenKey("Software\\X", true));
}

// A whole file read as the hives read theirs, into a string; nothing when refused.
std::optional<std::string> ReadRegularFile(const char* path, std::size_t most) {
    std::string bytes;
    // The reader asks for room through this callback, which sizes the string and hands out its
    // memory, so the string ends up as long as the last request.
    const bool read = ReadRegularFileInto(path, most, [&bytes](std::size_t n) {
        bytes.resize(n);
        return bytes.data();
    });
    // An empty file gives an empty string and a refusal gives nothing, so the caller can tell the
    // two apart.
    return read ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
}

TEST(Registry, ReadsUpToTheBoundAndNotABytePast) {
    testsupport::ScopedUserFolders folders;
    const QString path = folders.Root() + "/f";
    const QByteArray name = QFile::encodeName(path);
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(65536), std::size_t(200000)}) {
        SCOPED_TRACE(size);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(qsizetype(size), 'x'));
        f.close();
        // The bound is inclusive: a file of exactly that many bytes is read whole.
        const auto exact = ReadRegularFile(name.constData(), size);
        ASSERT_TRUE(exact.has_value());
        EXPECT_EQ(exact->size(), size);
        // A size of 0 has no smaller bound to try, and size - 1 would wrap round to the largest
        // std::size_t.
        if (size == 0) continue;
        // Cleared so that the EFBIG checked below can only come from this call.
        errno = 0;
        EXPECT_FALSE(ReadRegularFile(name.constData(), size - 1).has_value());
        EXPECT_EQ(errno, EFBIG);
    }
}

TEST(Registry, ADescriptorOpenedForAWholeFileReadIsClosed) {
    testsupport::ScopedUserFolders folders;
    const QString path = folders.Root() + "/f";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("data");
    f.close();
    // Linux lists a process's open descriptors in this folder. Listing it takes a descriptor too,
    // but both counts include that one, so they compare evenly.
    const auto open = [] { return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(); };
    const qsizetype before = open();
    // Fifty rounds through both outcomes, so a descriptor kept on either path would raise the
    // count by fifty.
    for (int i = 0; i < 50; ++i) {
        ReadRegularFile(QFile::encodeName(path).constData(), 100);  // read whole
        ReadRegularFile(QFile::encodeName(path).constData(), 2);    // refused as too large
    }
    EXPECT_EQ(open(), before);
}

}  // namespace

namespace {

TEST(Registry, WithoutAHomeVariableTheSettingsLiveInThePasswordDatabasesHome) {
    const std::string passwordHome = PasswordHome();
    ASSERT_FALSE(passwordHome.empty()) << "this user has no home folder in the password database";
    // A null home means the variable is unset, which is tried apart from an empty one. Only an
    // absolute path that names more than the root is taken as it stands; the rest fall back to the
    // password database.
    struct { const char* name; const char* home; std::string expected; } cases[] = {
        {"unset", nullptr, passwordHome},
        {"empty", "", passwordHome},
        {"the root folder", "/", passwordHome},
        {"slashes only", "//", passwordHome},
        {"relative", "home/me", passwordHome},
        {"a home of its own", "/srv/player", "/srv/player"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The environment is changed in a child process, so no case leaks into the next or into
        // other tests.
        const int code = testsupport::RunInChild([&] {
            ::unsetenv("XDG_CONFIG_HOME");
            if (c.home == nullptr) ::unsetenv("HOME"); else ::setenv("HOME", c.home, 1);
            // Exit code 1 means the wrong home was chosen, 2 that the settings folder was not
            // built under it.
            if (UserHome() != c.expected) return 1;
            if (RegistryFolder() != QFile::decodeName(c.expected.c_str()) + "/.config/Tessivar/Vantrel") return 2;
            return 0;
        });
        EXPECT_EQ(code, 0);
    }
}

}  // namespace

namespace {

// A configuration folder whose name is not text (a Latin-1 home) is still
// where the hives live: made, written and read again by its own bytes.
TEST(Registry, AConfigurationFolderWhoseNameIsNotTextHoldsTheHives) {
    testsupport::ScopedUserFolders folders;
    // The byte E9 on its own is not valid UTF-8, so a path that went through text and back could
    // lose it. The i after it is no hex digit, so the escape ends there.
    const QByteArray odd = QFile::encodeName(folders.Root()) + "/conf\xe9ig";
    qputenv("XDG_CONFIG_HOME", odd);
    {
        platform::RegistryStore store;
        store.SetRootKey(platform::RegRoot::User);
        ASSERT_TRUE(store.OpenKey("Software\\X", true));
        store.WriteString("Left", "7");
    }
    struct stat st {};
    // Looks the file up by the raw bytes, past any conversion of names, so a hive written under a
    // converted name would not be found.
    EXPECT_EQ(::stat((odd + "/Tessivar/Vantrel/user.reg").constData(), &st), 0) << "not written by its bytes";
    platform::ForgetLoadedHives();
    // With the loaded hives forgotten just above, this store has to find and read the file again
    // and cannot answer from memory.
    platform::RegistryStore again;
    again.SetRootKey(platform::RegRoot::User);
    ASSERT_TRUE(again.OpenKey("Software\\X", false));
    EXPECT_EQ(again.ReadString("Left"), "7");
}

}  // namespace
