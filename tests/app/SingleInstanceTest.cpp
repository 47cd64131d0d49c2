#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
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
