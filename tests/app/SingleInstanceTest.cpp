#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "app/Just1Fix.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Clock = std::chrono::steady_clock;

// True once some process holds the mark; probing takes the lock only for an
// instant when it is free.
bool MarkHeld(const QString& runtime) {
    const QByteArray path = QFile::encodeName(runtime + "/TS_Vantrel.lock");
    const int fd = ::open(path.constData(), O_RDWR);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!held) ::flock(fd, LOCK_UN);
    ::close(fd);
    return held;
}

bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        if (condition()) return true;
        QThread::msleep(10);  // polling for a condition, not waiting out a duration
    }
    return condition();
}

std::unique_ptr<QProcess> Start(const testsupport::ScopedUserFolders& folders) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", folders.Config());
    env.insert("XDG_RUNTIME_DIR", folders.Runtime());
    p->setProcessEnvironment(env);
    p->start(LUMIVALE_VANTREL, {"-p", folders.Root()});
    return p;
}

TEST(SingleInstance, SecondCopyEndsAtOnceWhileTheFirstRunsOn) {
    testsupport::ScopedUserFolders folders;
    auto first = Start(folders);
    ASSERT_TRUE(first->waitForStarted());
    ASSERT_TRUE(WaitUntil([&] { return MarkHeld(folders.Runtime()); }));

    auto second = Start(folders);
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    // A killed holder leaves nothing behind that keeps the next start out.
    first->kill();
    ASSERT_TRUE(first->waitForFinished(20000));
    auto third = Start(folders);
    ASSERT_TRUE(third->waitForStarted());
    EXPECT_TRUE(WaitUntil([&] { return MarkHeld(folders.Runtime()); }));
    EXPECT_EQ(third->state(), QProcess::Running);
    third->kill();
    third->waitForFinished(20000);
}

TEST(SingleInstance, MarkHeldElsewhereMeansAlreadyRunning) {
    testsupport::ScopedUserFolders folders;
    const QByteArray path = QFile::encodeName(folders.Runtime() + "/probe-mark.lock");
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // flock locks belong to the open file, so a second open in this process competes like another process.
    EXPECT_TRUE(app::AlreadyRunning("probe-mark"));
    ::close(fd);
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
        if (::rename(kPath, kSaved) != 0) FHadOne = false;
    }
    ~PlantedTmpFolder() {
        QDir(kPath).removeRecursively();
        if (FHadOne) ::rename(kSaved, kPath);
    }
    static constexpr char kPath[] = "/tmp/lumivale-65534";

private:
    static constexpr char kSaved[] = "/tmp/lumivale-65534.kept-by-test";
    bool FHadOne = true;
};

// As nobody, with XDG_RUNTIME_DIR unset (sudo, cron, ssh).
int AsNobodyWithoutRuntimeDir(const QString& cache, const std::function<int()>& body) {
    return testsupport::RunUnprivileged([&] {
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("XDG_CACHE_HOME", QFile::encodeName(cache).constData(), 1);
        return body();
    });
}

TEST(SingleInstanceLock, AFolderPlantedByAnotherUserIsPassedOver) {
    testsupport::ScopedUserFolders folders;
    PlantedTmpFolder planted;
    // Another user (root here) made nobody's folder first and left a link in it.
    ASSERT_EQ(::mkdir(PlantedTmpFolder::kPath, 0777), 0);
    ::chmod(PlantedTmpFolder::kPath, 0777);
    const QString target = folders.Root() + "/nologin";
    ASSERT_TRUE(QFile::link(target, QString(PlantedTmpFolder::kPath) + "/TS_Vantrel.lock"));
    const QString cache = folders.Root() + "/cache";
    QDir().mkpath(cache);
    ASSERT_EQ(::chown(QFile::encodeName(cache).constData(), kNobody, kNobody), 0);
    ::chmod(QFile::encodeName(folders.Root()).constData(), 0755);

    const int code = AsNobodyWithoutRuntimeDir(cache, [] {
        if (app::AlreadyRunning(app::kInstanceMark)) return 1;
        // A second mark in the same process competes like another copy would.
        return app::AlreadyRunning(app::kInstanceMark) ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(cache + "/TS_Vantrel.lock").isFile());
}

TEST(SingleInstanceLock, AReadOnlyLockFileStillLocks) {
    testsupport::ScopedUserFolders folders;
    const QString runtime = folders.Root() + "/runtime";
    QDir().mkpath(runtime);
    const QByteArray lock = QFile::encodeName(runtime + "/TS_Vantrel.lock");
    QFile(runtime + "/TS_Vantrel.lock").open(QIODevice::WriteOnly);
    ASSERT_EQ(::chown(QFile::encodeName(runtime).constData(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(lock.constData(), kNobody, kNobody), 0);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    ::chmod(lock.constData(), 0400);
    ::chmod(QFile::encodeName(folders.Root()).constData(), 0755);
    const int code = testsupport::RunUnprivileged([&] {
        ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime).constData(), 1);
        if (::open(QFile::encodeName(runtime + "/TS_Vantrel.lock").constData(), O_RDWR) >= 0) return 3;  // refused, truly
        if (app::AlreadyRunning(app::kInstanceMark)) return 1;
        return app::AlreadyRunning(app::kInstanceMark) ? 0 : 2;  // and it holds
    });
    EXPECT_EQ(code, 0);
}

TEST(SingleInstanceLock, AMissingRuntimeFolderFallsToThePrivateTmpFolder) {
    testsupport::ScopedUserFolders folders;
    PlantedTmpFolder planted;
    ::chmod(QFile::encodeName(folders.Root()).constData(), 0755);
    const int code = testsupport::RunUnprivileged([&] {
        ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(folders.Root() + "/gone").constData(), 1);
        return app::AlreadyRunning(app::kInstanceMark) ? 1 : 0;
    });
    EXPECT_EQ(code, 0);
    struct stat st {};
    ASSERT_EQ(::lstat(PlantedTmpFolder::kPath, &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SingleInstanceLock, NoUsableFolderIsSaidOnceAndEndsWithCodeOne) {
    testsupport::ScopedUserFolders folders;
    PlantedTmpFolder planted;
    ASSERT_EQ(::mkdir(PlantedTmpFolder::kPath, 0700), 0);  // root's, not nobody's
    const QString cache = folders.Root() + "/cache";  // root's too
    QDir().mkpath(cache);
    ::chmod(QFile::encodeName(folders.Root()).constData(), 0755);
    const QString errors = folders.Runtime() + "/stderr";
    testsupport::OpenToEveryone(folders.Runtime());

    const int thrown = AsNobodyWithoutRuntimeDir(cache, [] {
        try {
            app::AlreadyRunning(app::kInstanceMark);
        } catch (const app::EMarkUnavailable&) {
            return 0;
        }
        return 1;
    });
    EXPECT_EQ(thrown, 0);

    const int code = AsNobodyWithoutRuntimeDir(cache, [&] {
        const int fd = ::open(QFile::encodeName(errors).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 2);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(LUMIVALE_VANTREL, "vantrel", static_cast<char*>(nullptr));
        return 97;
    });
    EXPECT_EQ(code, 1);
    const std::string said = testsupport::ReadText(errors);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("$XDG_RUNTIME_DIR (unset)"), std::string::npos) << said;
    EXPECT_NE(said.find(std::string(PlantedTmpFolder::kPath) + " (owned by another user)"), std::string::npos) << said;
    EXPECT_NE(said.find(cache.toStdString() + " (owned by another user)"), std::string::npos) << said;
}

}  // namespace
