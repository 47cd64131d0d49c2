#include <QCryptographicHash>
#include <QDir>
#include <atomic>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "files/FileTransfer.h"
#include "platform/system/AtomicFile.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ScopedSeams.h"

namespace {

using files::IfTargetExists;

bool CopyFileTo(const QString& source, const QString& target, IfTargetExists ifExists) {
    return files::CopyFileTo(QFile::encodeName(source), QFile::encodeName(target), ifExists);
}

QByteArray Pattern(int size, char seed) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i) b[i] = char(seed + i * 31 + (i >> 8));
    return b;
}

void Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray Get(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList Strays(const QString& folder) {
    return QDir(folder).entryList({".lumivale-*"}, QDir::Files | QDir::Hidden);
}

class CopyFaults : public ::testing::Test {
protected:
    void SetUp() override {
        src = folders.Root() + "/eq000001.bmp";
        dst = folders.Root() + "/out/copy.bmp";
        QDir().mkpath(folders.Root() + "/out");
        Put(src, source);
    }
    testsupport::ScopedUserFolders folders;
    QByteArray source = Pattern(3 << 20, 7);  // more than one buffer's worth
    QString src, dst;
};

TEST_F(CopyFaults, CopiesEveryByteAndReplacesAnExistingTargetWhole) {
    Put(dst, Pattern(10 << 20, 1));  // a larger old target must not leave a tail
    EXPECT_TRUE(CopyFileTo(src, dst, IfTargetExists::Replace));
    EXPECT_EQ(Get(dst), source);
    EXPECT_EQ(Get(src), source);
    EXPECT_TRUE(Strays(folders.Root() + "/out").isEmpty());
}

TEST_F(CopyFaults, FailIfExistsRefusesAnExistingTarget) {
    Put(dst, "old");
    EXPECT_FALSE(CopyFileTo(src, dst, IfTargetExists::Fail));
    EXPECT_EQ(Get(dst), "old");
}

TEST_F(CopyFaults, TargetThatIsTheSourceChangesNothing) {
    EXPECT_FALSE(CopyFileTo(src, src, IfTargetExists::Replace));
    EXPECT_FALSE(CopyFileTo(src, folders.Root() + "/./eq000001.bmp", IfTargetExists::Replace));
    ASSERT_EQ(::link(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()), 0);
    EXPECT_FALSE(CopyFileTo(src, dst, IfTargetExists::Replace));  // a hard link is the same file
    EXPECT_EQ(Get(src), source);
    EXPECT_TRUE(Strays(folders.Root()).isEmpty());
}

TEST_F(CopyFaults, VanishedSourceChangesNothing) {
    Put(dst, "old");
    ASSERT_TRUE(QFile::remove(src));
    EXPECT_FALSE(CopyFileTo(src, dst, IfTargetExists::Replace));
    EXPECT_EQ(Get(dst), "old");
}

TEST_F(CopyFaults, UnwritableTargetFolderIsRefusedEvenForRoot) {
    testsupport::OpenToEveryone(folders.Root());
    Put(dst, "old");
    ::chmod(QFile::encodeName(folders.Root() + "/out").constData(), 0555);
    const QString s = src, d = dst, fresh = folders.Root() + "/out/new.bmp";
    const int code = testsupport::RunUnprivileged([&] {
        if (CopyFileTo(s, d, IfTargetExists::Replace)) return 1;
        if (CopyFileTo(s, fresh, IfTargetExists::Replace)) return 2;
        return 0;
    });
    ::chmod(QFile::encodeName(folders.Root() + "/out").constData(), 0777);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Get(dst), "old");
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_TRUE(Strays(folders.Root() + "/out").isEmpty());
}

TEST_F(CopyFaults, FileSizeLimitMidCopyLeavesTargetAndSourceAsTheyWere) {
    Put(dst, "old");
    const QString s = src, d = dst;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // as the program does: a refused write, not a killed process
        rlimit limit{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(CopyFileTo(s, d, IfTargetExists::Replace) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Get(dst), "old");
    EXPECT_EQ(Get(src), source);
    EXPECT_TRUE(Strays(folders.Root() + "/out").isEmpty());
}

TEST_F(CopyFaults, MoveAcrossFileSystemsCopiesThenRemoves) {
    const QString shm = "/dev/shm";
    struct stat a {}, b {};
    ASSERT_EQ(::stat(QFile::encodeName(folders.Root()).constData(), &a), 0);
    ASSERT_EQ(::stat(QFile::encodeName(shm).constData(), &b), 0) << "/dev/shm is needed for this test";
    ASSERT_NE(a.st_dev, b.st_dev) << "the scratch folder and /dev/shm must be different file systems";
    const QString target = shm + "/lumivale-move-" + QString::number(::getpid()) + ".bmp";
    ASSERT_EQ(files::MoveFileTo(QFile::encodeName(src), QFile::encodeName(target)), files::MoveResult::Moved);
    EXPECT_EQ(Get(target), source);
    EXPECT_FALSE(QFile::exists(src));
    QFile::remove(target);
}

// Set while a move copies: the screenshot that another program puts under the
// source's name before the copy is whole.
QByteArray gReplacedSource;

TEST_F(CopyFaults, AMoveWhoseSourceIsReplacedMidCopyLeavesTheNewFileInPlace) {
    gReplacedSource = QFile::encodeName(src);
    const QByteArray newer = Pattern(1000, 3);
    Put(folders.Root() + "/newer.bmp", newer);
    platform::ReplaceSteps steps;
    // The copy's bytes are all written when it is synced: that moment, the
    // name is given to another file, as the game or a file manager may.
    steps.fsync = [](int fd) {
        const QByteArray newerPath = gReplacedSource.left(gReplacedSource.lastIndexOf('/')) + "/newer.bmp";
        ::rename(newerPath.constData(), gReplacedSource.constData());
        return ::fsync(fd);
    };
    files::MoveResult moved = files::MoveResult::NotCopied;
    {
        const testsupport::ScopedReplaceSteps watched(steps);
        moved = files::MoveFileTo(QFile::encodeName(src), QFile::encodeName(dst));
    }
    EXPECT_EQ(moved, files::MoveResult::Moved);
    EXPECT_EQ(Get(dst), source);  // what was copied is the file that was there
    EXPECT_EQ(Get(src), newer);   // and the one that came meanwhile was never copied, so it stays
}

// A short name for a long content, for what a failure prints.
QByteArray Digest(const QByteArray& bytes) {
    return QByteArray::number(bytes.size()) + ':' + QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// What another program writes over the source in place (an editor saving
// with O_TRUNC, a tool writing over it): the same inode, newer bytes.
const QByteArray kRewritten = Pattern(5000, 9);

void RewriteInPlace(int fd) { testsupport::RewriteInPlace(fd, kRewritten); }

// The same rewrite, at the size the file had and with its modification time
// put back (as `touch -r` or a careful tool leaves it): only the change time
// tells, once the clock has moved past the file's own.
void RewriteKeepingSizeAndTime(int fd) {
    struct stat before {};
    if (::fstat(fd, &before) != 0) return;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const int out = ::open(self.constData(), O_WRONLY | O_CLOEXEC);
    if (out < 0) return;
    const QByteArray same = Pattern(int(before.st_size), 11);
    for (int round = 0; round < 1000000; ++round) {
        if (::pwrite(out, same.constData(), std::size_t(same.size()), 0) != same.size()) std::abort();
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ::futimens(out, times);
        struct stat now {};
        ::fstat(out, &now);
        if (now.st_ctim.tv_sec != before.st_ctim.tv_sec || now.st_ctim.tv_nsec != before.st_ctim.tv_nsec) break;
    }
    ::close(out);
}

std::atomic<int> gSlices{0};
// Once, as the first slice of the copy is read.
template <void (*Rewrite)(int)>
void RewriteOnTheFirstSlice(int fd) {
    if (gSlices++ == 0) Rewrite(fd);
}

// The copy is whole and about to be named when the rewrite comes: the source
// stays all the same, the copy made is the file as it was.
int gCopiedSource = -1;
int RewriteThenSync(int fd) {
    RewriteInPlace(gCopiedSource);
    return ::fsync(fd);
}

TEST_F(CopyFaults, AMoveWhoseSourceIsRewrittenInPlaceKeepsTheSource) {
    const struct {
        const char* row;
        files::SliceRead slice;
        bool atSync;
        bool existingTarget;
        QByteArray newer;  // what the source holds after the rewrite
    } rows[] = {
        {"rewritten mid-copy to another size", &RewriteOnTheFirstSlice<&RewriteInPlace>, false, false, kRewritten},
        {"rewritten mid-copy over an existing target", &RewriteOnTheFirstSlice<&RewriteInPlace>, false, true,
         kRewritten},
        {"rewritten mid-copy at its size, its time put back", &RewriteOnTheFirstSlice<&RewriteKeepingSizeAndTime>,
         false, false, Pattern(3 << 20, 11)},
        {"rewritten once the copy is whole", nullptr, true, false, kRewritten},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        Put(src, source);
        QFile::remove(dst);
        if (row.existingTarget) Put(dst, "old");
        gSlices = 0;
        platform::ReplaceSteps steps;
        if (row.atSync) {
            gCopiedSource = ::open(QFile::encodeName(src).constData(), O_RDONLY | O_CLOEXEC);
            steps.fsync = &RewriteThenSync;
        }
        const files::SliceRead before = files::SetSliceReadForTests(row.slice);
        files::MoveResult moved = files::MoveResult::Moved;
        {
            const testsupport::ScopedReplaceSteps watched(steps);
            moved = files::MoveFileTo(QFile::encodeName(src), QFile::encodeName(dst));
        }
        files::SetSliceReadForTests(before);
        if (gCopiedSource >= 0) ::close(gCopiedSource);
        gCopiedSource = -1;
        EXPECT_EQ(moved, files::MoveResult::SourceChanged);
        EXPECT_EQ(Digest(Get(src)), Digest(row.newer));  // the newer content is where it was written
        // A copy read while written may be torn between two versions: never put in place.
        if (row.atSync) {
            EXPECT_EQ(Digest(Get(dst)), Digest(source));
        } else {
            EXPECT_EQ(Digest(Get(dst)), Digest(row.existingTarget ? QByteArray("old") : QByteArray("<missing>")));
        }
        EXPECT_TRUE(Strays(folders.Root() + "/out").isEmpty());
    }
    // Untouched, the same move goes through: the check does not refuse every move.
    Put(src, source);
    QFile::remove(dst);
    EXPECT_EQ(files::MoveFileTo(QFile::encodeName(src), QFile::encodeName(dst)), files::MoveResult::Moved);
    EXPECT_FALSE(QFile::exists(src));
    EXPECT_EQ(Digest(Get(dst)), Digest(source));
}

}  // namespace

namespace {

TEST_F(CopyFaults, AFifoAsTheSourceFailsAtOnceAndWritesNothing) {
    const QString fifo = folders.Root() + "/eq000002.bmp";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_FALSE(CopyFileTo(fifo, dst, IfTargetExists::Replace));  // a blocking open would never return
    EXPECT_FALSE(QFileInfo::exists(dst));
    EXPECT_TRUE(Strays(folders.Root() + "/out").isEmpty());
}

}  // namespace

namespace {

TEST_F(CopyFaults, TheCopyKeepsTheSourcesTimesAndPermissionBits) {
    const QByteArray from = QFile::encodeName(src);
    const timespec taken[2] = {{1500000000, 123456789}, {1400000000, 987654321}};  // accessed, modified
    ASSERT_EQ(::chmod(from.constData(), 0640), 0);
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing target" : "a new target");
        if (existing) Put(dst, "old");
        // Reading a file may set its access time, so the source's are set anew each round.
        ASSERT_EQ(::utimensat(AT_FDCWD, from.constData(), taken, 0), 0);
        ASSERT_TRUE(CopyFileTo(src, dst, IfTargetExists::Replace));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(dst).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(st.st_mtim.tv_sec, taken[1].tv_sec);
        EXPECT_EQ(st.st_mtim.tv_nsec, taken[1].tv_nsec);
        EXPECT_EQ(st.st_atim.tv_sec, taken[0].tv_sec);
        EXPECT_EQ(Get(dst), source);
    }
}

TEST_F(CopyFaults, ACopyKeepsThePermissionBitsAndNeverSetUidSetGidOrSticky) {
    // Root copying another user's set-uid program must not make a set-uid root one.
    const QByteArray from = QFile::encodeName(src);
    ASSERT_EQ(::chown(from.constData(), 65534, 65534), 0);
    const struct { mode_t source, copy; } cases[] = {
        {04755, 0755}, {02750, 0750}, {01777, 0777}, {06711, 0711}, {0600, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.source);
        ASSERT_EQ(::chmod(from.constData(), c.source), 0);
        ASSERT_TRUE(CopyFileTo(src, dst, IfTargetExists::Replace));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(dst).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.copy);
    }
}

TEST_F(CopyFaults, ACopyClearsAnOldLeftoverOfOursAndNothingOfTheUsers) {
    const QString out = folders.Root() + "/out";
    const timeval twoHoursAgo[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
    for (const char* name : {".lumivale-K1ll3d", ".lumivale-notes"}) {
        Put(out + "/" + name, "x");
        ASSERT_EQ(::utimes(QFile::encodeName(out + "/" + name).constData(), twoHoursAgo), 0);
    }
    ASSERT_TRUE(CopyFileTo(src, dst, IfTargetExists::Replace));
    EXPECT_EQ(Strays(out), QStringList{".lumivale-notes"});
}

TEST_F(CopyFaults, ACopyKilledBeforeItIsCompleteLeavesNoFileBehind) {
    const QString out = folders.Root() + "/out";
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing target" : "a new target");
        if (existing) Put(dst, "old");
        const int code = testsupport::RunInChild([&] {
            // Every byte is written; the kill comes as the data is being made durable.
            platform::ReplaceSteps steps;
            steps.fsync = [](int) -> int { return ::raise(SIGKILL); };
            platform::SetReplaceSteps(steps);
            CopyFileTo(src, dst, IfTargetExists::Replace);
            return 0;
        });
        EXPECT_EQ(code, 100 + SIGKILL);
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), existing ? QStringList{"copy.bmp"} : QStringList{});
        if (existing) {
            EXPECT_EQ(Get(dst), "old");
        }
    }
}

}  // namespace

namespace {

std::vector<std::string> gCopySteps;

TEST_F(CopyFaults, TheCopyReachesTheDiskBeforeItTakesTheTargetsName) {
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing target" : "a new target");
        if (existing) Put(dst, "old");
        gCopySteps.clear();
        platform::ReplaceSteps steps;
        steps.fsync = [](int fd) { return gCopySteps.push_back("fsync"), ::fsync(fd); };
        steps.rename = [](const char* a, const char* b) { return gCopySteps.push_back("rename"), ::rename(a, b); };
        steps.linkat = [](int d1, const char* a, int d2, const char* b, int f) {
            return gCopySteps.push_back("link"), ::linkat(d1, a, d2, b, f);
        };
        bool copied = false;
        {
            const testsupport::ScopedReplaceSteps watched(steps);
            copied = CopyFileTo(src, dst, IfTargetExists::Replace);
        }
        ASSERT_TRUE(copied);
        ASSERT_GE(gCopySteps.size(), 2u);
        EXPECT_EQ(gCopySteps.front(), "fsync");
        EXPECT_EQ(Get(dst), source);
    }
}

TEST_F(CopyFaults, OnlyRegularFilesAreCopiedAndOnlyRegularFilesReplaced) {
    // Sources that are no regular file: a folder and a device.
    for (const QString& from : {folders.Root() + "/out", QString("/dev/zero")}) {
        SCOPED_TRACE(from.toStdString());
        EXPECT_FALSE(CopyFileTo(from, dst, IfTargetExists::Replace));
        EXPECT_FALSE(QFileInfo::exists(dst));
    }
    // Targets that are no regular file stay as they were.
    const QString fifo = folders.Root() + "/out/fifo.bmp", sock = folders.Root() + "/out/socket.bmp",
                  device = folders.Root() + "/out/device.bmp";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray sockPath = QFile::encodeName(sock);
    ASSERT_LT(std::size_t(sockPath.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sockPath.constData(), std::size_t(sockPath.size()));
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_TRUE(QFile::link("/dev/null", device));
    for (const QString& to : {fifo, sock, device}) {
        SCOPED_TRACE(to.toStdString());
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(to).constData(), &before), 0);
        EXPECT_FALSE(CopyFileTo(src, to, IfTargetExists::Replace));
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(to).constData(), &after), 0);
        EXPECT_EQ(after.st_mode & S_IFMT, to == device ? S_IFLNK : (before.st_mode & S_IFMT));
    }
    ::close(s);
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
    EXPECT_EQ(Get(src), source);
}

}  // namespace
