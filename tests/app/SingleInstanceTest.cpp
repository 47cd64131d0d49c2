#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Just1Fix.h"
#include "platform/system/NamedMutex.h"
#include "platform/system/UserHome.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::MarkFolder;
using platform::NamedMutex;

// True once some process holds the lock file at path, as the kernel's list
// of locks says: probing by taking the lock, even for an instant, would make
// a copy starting at that instant see another copy and end.
bool LockHeld(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    char file[64];
    std::snprintf(file, sizeof file, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, where;
        if (fields >> number >> kind >> mode >> access >> pid >> where && kind == "FLOCK" && where == file) return true;
    }
    return false;
}

// The program's mark, wherever this user's copies keep it.
bool MarkHeld() {
    for (const platform::MarkFolder& folder : platform::IdentityFolders())
        if (!folder.path.empty() && LockHeld(folder.path + "/TS_Vantrel.lock")) return true;
    return false;
}

bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        if (condition()) return true;
        QThread::msleep(10);  // polling for a condition, not waiting out a duration
    }
    return condition();
}

std::unique_ptr<QProcess> Start(const testsupport::ScopedUserFolders& folders,
                                const std::function<void(QProcessEnvironment&)>& adjust = {}) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", folders.Config());
    env.insert("XDG_RUNTIME_DIR", folders.Runtime());
    if (adjust) adjust(env);
    p->setProcessEnvironment(env);
    p->start(LUMIVALE_VANTREL, {"-p", folders.Root()});
    return p;
}

TEST(SingleInstance, EveryCopyOfOneUserFindsTheSameMarkWhateverItsEnvironment) {
    testsupport::ScopedUserFolders folders;
    ASSERT_FALSE(MarkHeld()) << "a copy of the program already runs as this user";
    auto first = Start(folders);
    ASSERT_TRUE(first->waitForStarted());
    ASSERT_TRUE(WaitUntil(MarkHeld));

    const QString otherRuntime = folders.Root() + "/other-runtime";
    QDir().mkpath(otherRuntime);
    ::chmod(QFile::encodeName(otherRuntime).constData(), 0700);
    const struct {
        const char* name;
        std::function<void(QProcessEnvironment&)> adjust;
    } starts[] = {
        {"the same environment", {}},
        {"another private runtime folder", [&](QProcessEnvironment& e) { e.insert("XDG_RUNTIME_DIR", otherRuntime); }},
        {"no runtime folder (cron, su, sudo -u)", [](QProcessEnvironment& e) { e.remove("XDG_RUNTIME_DIR"); }},
        {"another HOME and cache folder",
         [&](QProcessEnvironment& e) {
             e.insert("HOME", folders.Home());
             e.insert("XDG_CACHE_HOME", folders.Root());
         }},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        auto second = Start(folders, start.adjust);
        ASSERT_TRUE(second->waitForFinished(20000));
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0);
    }
    EXPECT_EQ(first->state(), QProcess::Running);

    // A killed holder leaves nothing behind that keeps the next start out.
    first->kill();
    ASSERT_TRUE(first->waitForFinished(20000));
    auto third = Start(folders, starts[2].adjust);
    ASSERT_TRUE(third->waitForStarted());
    EXPECT_TRUE(WaitUntil(MarkHeld));
    EXPECT_EQ(third->state(), QProcess::Running);
    third->kill();
    third->waitForFinished(20000);
}

TEST(SingleInstance, MarkHeldElsewhereMeansAlreadyRunning) {
    testsupport::ScopedUserFolders folders;
    {
        // flock locks belong to the open file, so a second open in this process competes like another process.
        NamedMutex other("probe-mark");
        ASSERT_EQ(other.Status(), NamedMutex::State::Held);
        EXPECT_TRUE(app::AlreadyRunning("probe-mark"));
    }
    EXPECT_FALSE(app::AlreadyRunning("probe-mark"));
}

}  // namespace

namespace {

constexpr uid_t kNobody = 65534;

// The private folder that nobody's copies would make in /tmp, taken over by
// the test for its life and then given back as it was.
class PlantedTmpFolder {
public:
    PlantedTmpFolder() {
        if (::rename(kPath, kSaved) != 0) hadOne_ = false;
    }
    ~PlantedTmpFolder() {
        QDir(kPath).removeRecursively();
        if (hadOne_) ::rename(kSaved, kPath);
    }
    static constexpr char kPath[] = "/tmp/lumivale-65534";

private:
    static constexpr char kSaved[] = "/tmp/lumivale-65534.kept-by-test";
    bool hadOne_ = true;
};

// A folder of nobody's own, private as a runtime folder is.
QString NobodysFolder(const QString& path, mode_t mode = 0700) {
    QDir().mkpath(path);
    if (::chown(QFile::encodeName(path).constData(), kNobody, kNobody) != 0) throw std::runtime_error("chown");
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

// Which candidate took the mark, as nobody: the last folder whose lock file is
// then held (a bad folder may lead to the same file, or hold a lock of its
// own); 254 when the answer was "held by another", 255 when none could.
int WhereNobodyTakesTheMark(const std::vector<MarkFolder>& folders) {
    return testsupport::RunUnprivileged([&] {
        NamedMutex mark("TS_Vantrel", folders);
        if (mark.Status() == NamedMutex::State::HeldByAnother) return 254;
        if (mark.Status() == NamedMutex::State::Unavailable) return 255;
        for (std::size_t i = folders.size(); i-- > 0;)
            if (LockHeld(folders[i].path + "/TS_Vantrel.lock")) return int(i);
        return 253;
    });
}

TEST(SingleInstanceLock, OnlyAFolderOfTheUsersOwnThatNoOneElseCanWriteHoldsTheMark) {
    testsupport::ScopedUserFolders folders;
    ::chmod(QFile::encodeName(folders.Root()).constData(), 0755);
    const QString root = folders.Root();
    const QString good = NobodysFolder(root + "/good");
    const QString decoy = root + "/nologin";

    // Another user (root here) made the folder and left a link in it.
    QDir().mkpath(root + "/planted");
    ::chmod(QFile::encodeName(root + "/planted").constData(), 0777);
    ASSERT_TRUE(QFile::link(decoy, root + "/planted/TS_Vantrel.lock"));
    // The user's own, but open to the group.
    NobodysFolder(root + "/group", 0770);
    // The user's own folder, but a link planted where the lock goes.
    NobodysFolder(root + "/linked");
    ASSERT_TRUE(QFile::link(decoy, root + "/linked/TS_Vantrel.lock"));
    // The user's own folder, but another user's lock file, held.
    NobodysFolder(root + "/foreign");
    const QByteArray foreign = QFile::encodeName(root + "/foreign/TS_Vantrel.lock");
    const int held = ::open(foreign.constData(), O_RDONLY | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // A link to a real folder of the user's in place of the folder.
    ASSERT_TRUE(QFile::link(good, root + "/via-link"));

    for (const char* bad : {"planted", "group", "linked", "foreign", "via-link", "missing"}) {
        SCOPED_TRACE(bad);
        const std::vector<MarkFolder> candidates{{(root + "/" + bad).toStdString(), {}, false}, {good.toStdString(), {}, false}};
        EXPECT_EQ(WhereNobodyTakesTheMark(candidates), 1);
        ::unlink(QFile::encodeName(good + "/TS_Vantrel.lock").constData());
    }
    ::close(held);
    EXPECT_FALSE(QFileInfo::exists(decoy));
    EXPECT_TRUE(QFileInfo(good).isDir());
}

// Which folders can hold the mark changes while a copy runs: the login makes
// the runtime folder and the logout takes it, a cache folder is made or fixed.
// Each copy takes the mark in every folder it can, so any two that share one
// meet, and the one that ends lets go of what it took on its way.
TEST(SingleInstanceLock, CopiesThatCanUseDifferentFoldersStillMeet) {
    testsupport::ScopedUserFolders folders;
    const std::vector<MarkFolder> chain{{(folders.Root() + "/runtime").toStdString(), {}, false},
                                        {(folders.Root() + "/tmp").toStdString(), {}, false},
                                        {(folders.Root() + "/cache").toStdString(), {}, false}};
    // Usable: a private folder of this user's; else open to everyone, which the mark refuses.
    const auto make = [&](const std::string& usable) {
        for (std::size_t i = 0; i < chain.size(); ++i) {
            QDir().mkpath(QString::fromStdString(chain[i].path));
            ASSERT_EQ(::chmod(chain[i].path.c_str(), usable[i] == '+' ? 0700 : 0777), 0);
        }
    };
    const struct {
        const char* name;
        std::string first, second;  // each folder usable (+) or not (-) as each copy starts
    } rows[] = {
        {"the runtime folder made at login after the first copy", "-++", "+++"},
        {"the runtime folder gone at logout after the first copy", "+++", "-++"},
        {"only the cache folder usable for the first copy", "--+", "+++"},
        {"the same folders", "+++", "+++"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        make(row.first);
        auto first = std::make_unique<NamedMutex>("probe-mark", chain);
        ASSERT_EQ(first->Status(), NamedMutex::State::Held);
        make(row.second);
        // flock locks belong to the open file: a second open here competes as another process would.
        const NamedMutex second("probe-mark", chain);
        EXPECT_EQ(second.Status(), NamedMutex::State::HeldByAnother);
        first.reset();
        make("+++");
        const NamedMutex third("probe-mark", chain);
        EXPECT_EQ(third.Status(), NamedMutex::State::Held) << "the second copy kept a lock it took on its way";
    }
}

TEST(SingleInstanceLock, AReadOnlyLockFileStillLocks) {
    testsupport::ScopedUserFolders folders;
    ::chmod(QFile::encodeName(folders.Root()).constData(), 0755);
    const QString runtime = folders.Root() + "/runtime";
    QDir().mkpath(runtime);
    const QByteArray lock = QFile::encodeName(runtime + "/TS_Vantrel.lock");
    QFile(runtime + "/TS_Vantrel.lock").open(QIODevice::WriteOnly);
    ASSERT_EQ(::chown(lock.constData(), kNobody, kNobody), 0);
    ::chmod(lock.constData(), 0400);
    NobodysFolder(runtime);
    const std::vector<MarkFolder> candidates{{runtime.toStdString(), {}, false}};
    const int code = testsupport::RunUnprivileged([&] {
        if (::open(lock.constData(), O_RDWR) >= 0) return 3;  // refused, truly
        NamedMutex first("TS_Vantrel", candidates);
        if (first.Status() != NamedMutex::State::Held) return 1;
        NamedMutex second("TS_Vantrel", candidates);
        return second.Status() == NamedMutex::State::HeldByAnother ? 0 : 2;  // and it holds
    });
    EXPECT_EQ(code, 0);
}

TEST(SingleInstanceLock, WithoutALoginsRuntimeFolderThePrivateTmpFolderIsMade) {
    testsupport::ScopedUserFolders folders;
    PlantedTmpFolder planted;
    ASSERT_FALSE(QFileInfo::exists("/run/user/65534")) << "nobody has a login session on this machine";
    const int code = testsupport::RunUnprivileged([&] {
        // Whatever the environment says, the folders follow from the user id.
        ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(folders.Runtime()).constData(), 1);
        return app::AlreadyRunning(app::kInstanceMark) ? 1 : 0;
    });
    EXPECT_EQ(code, 0);
    struct stat st {};
    ASSERT_EQ(::lstat(PlantedTmpFolder::kPath, &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFileInfo(QString(PlantedTmpFolder::kPath) + "/TS_Vantrel.lock").isFile());
    EXPECT_FALSE(QFileInfo::exists(folders.Runtime() + "/TS_Vantrel.lock"));
}

TEST(SingleInstanceLock, NoUsableFolderIsSaidOnceAndEndsWithCodeOne) {
    testsupport::ScopedUserFolders folders;
    PlantedTmpFolder planted;
    ASSERT_EQ(::mkdir(PlantedTmpFolder::kPath, 0700), 0);  // root's, not nobody's
    ::chmod(QFile::encodeName(folders.Root()).constData(), 0755);
    const QString program = testsupport::CopyForEveryone(LUMIVALE_VANTREL, folders.Root());
    const QString errors = NobodysFolder(folders.Root() + "/said") + "/stderr";

    // nobody's home in the password database is a folder that does not exist.
    const int homeless = testsupport::RunUnprivileged([] {
        const std::string home = platform::PasswordHome();
        return !home.empty() && !QFileInfo::exists(QFile::decodeName(home.c_str())) ? 0 : 1;
    });
    ASSERT_EQ(homeless, 0);

    const int code = testsupport::RunUnprivileged([&] {
        const int fd = ::open(QFile::encodeName(errors).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 2);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("XDG_CACHE_HOME", QFile::encodeName(folders.Root()).constData(), 1);  // not read
        const QByteArray path = QFile::encodeName(program);
        ::execl(path.constData(), "vantrel", static_cast<char*>(nullptr));
        return 97;
    });
    EXPECT_EQ(code, 1);
    const std::string said = testsupport::ReadText(errors);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("/run/user/65534 (No such file or directory)"), std::string::npos) << said;
    EXPECT_NE(said.find(std::string(PlantedTmpFolder::kPath) + " (owned by another user)"), std::string::npos) << said;
    EXPECT_NE(said.find("/.cache (No such file or directory)"), std::string::npos) << said;
    EXPECT_EQ(said.find(folders.Root().toStdString()), std::string::npos) << said;
}

}  // namespace
