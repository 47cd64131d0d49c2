// A file's stamp tells the file a name holds as it stood: whatever another
// program did to it shows, and nothing that only looks at it does.
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/FileStamp.h"

using platform::FileKind;
using platform::FileStamp;
using platform::Links;
using platform::StampOf;
using platform::StatusOf;

namespace {

// Checks file stamps and statuses against real files in a temporary folder that each test gets for
// itself. The fixture's helpers write a file, put its times back, or repeat a change until the
// change time moves. Table cases hold lambdas that receive the fixture, so the loop that runs them
// can take a stamp, let the case act on the file, and compare a second stamp. A case must
// therefore begin with a freshly written file and a stamp taken after that write.
class FileStampTest : public ::testing::Test {
public:
    // Returns a temporary, so a c_str() taken from it in a call lasts only until that call's
    // statement ends. An empty name gives the folder itself, with a slash at the end.
    std::string Path(const char* name) const { return QFile::encodeName(dir_.path()).toStdString() + "/" + name; }
    void Write(const char* name, const std::string& bytes) const {
        // O_TRUNC empties an existing file but keeps its inode, so writing the same name again is
        // a change in place, not a new file.
        const int fd = ::open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(fd);
    }
    // Puts the times of from back on name, as cp -p and rsync -t do.
    void TimesFrom(const char* name, const FileStamp& from) const {
        // Splits nanoseconds into the two parts the system call takes: 1300000000000005000 becomes
        // 1300000000 seconds and 5000 nanoseconds. The time must not be before 1970, as the
        // remainder would be negative and tv_nsec may not be.
        const timespec modified{time_t(from.modifiedNs / 1000000000LL), long(from.modifiedNs % 1000000000LL)};
        // The first entry is the access time and the second the modification time; both get the
        // same value. The change time cannot be set this way: the kernel moves it to now.
        const timespec times[2] = {modified, modified};
        ASSERT_EQ(::utimensat(AT_FDCWD, Path(name).c_str(), times, 0), 0);
    }
    // The change time moves with the kernel's clock tick: a change made
    // within the tick of the first look is done again until it shows.
    void UntilChanged(const char* name, const FileStamp& before, const std::function<void()>& change) const {
        // Ends the loop if the change time never moves, so the test fails instead of hanging. The
        // steady clock keeps the limit true even if the system's time is set meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            change();
        } while (StampOf(Path(name).c_str()).changedNs == before.changedNs && std::chrono::steady_clock::now() < deadline);
    }

private:
    // Removes the folder and all in it when the fixture goes, so no test sees another's files.
    QTemporaryDir dir_;
};

TEST_F(FileStampTest, WhatAnotherProgramDoesToAFileChangesItsStamp) {
    // Names the field that must give a change away. Except for Size, the switch below also checks
    // fields the change must leave equal, so that the difference is not owed to them.
    enum class Field { Size, Modified, Changed, Inode };
    const struct {
        const char* name;
        std::function<void(FileStampTest&, const FileStamp&)> change;
        Field shows;
    } cases[] = {
        {"a byte appended", [](FileStampTest& t, const FileStamp&) { t.Write("eq.bmp", "BM pixels!"); }, Field::Size},
        {"a later modification time",
         [](FileStampTest& t, const FileStamp& before) {
             FileStamp later = before;
             later.modifiedNs += 1000000000LL;
             t.TimesFrom("eq.bmp", later);
         },
         Field::Modified},
        {"rewritten in place, its size and times put back",
         [](FileStampTest& t, const FileStamp& before) {
             t.UntilChanged("eq.bmp", before, [&] {
                 t.Write("eq.bmp", "BM pixelz");
                 // Must follow the write, which sets a new modification time. The new text also
                 // has nine bytes, so size, modification time and inode all match and only the
                 // change time tells.
                 t.TimesFrom("eq.bmp", before);
             });
         },
         Field::Changed},
        {"another file of its size and times renamed over it",
         [](FileStampTest& t, const FileStamp& before) {
             // The old and new files exist side by side until the rename, so their inode numbers
             // must differ.
             t.Write("new.bmp", "BM pixelz");
             t.TimesFrom("new.bmp", before);
             ASSERT_EQ(::rename(t.Path("new.bmp").c_str(), t.Path("eq.bmp").c_str()), 0);
         },
         Field::Inode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case the same nine bytes again, whatever the one before left under this name.
        Write("eq.bmp", "BM pixels");
        const FileStamp before = StampOf(Path("eq.bmp").c_str());
        ASSERT_TRUE(before.Exists());
        c.change(*this, before);
        const FileStamp after = StampOf(Path("eq.bmp").c_str());
        ASSERT_TRUE(after.Exists());
        EXPECT_NE(after, before);
        switch (c.shows) {
            case Field::Size: EXPECT_NE(after.size, before.size); break;
            case Field::Modified:
                EXPECT_EQ(after.size, before.size);
                EXPECT_EQ(after.modifiedNs, before.modifiedNs + 1000000000LL);
                break;
            case Field::Changed:
                EXPECT_EQ(after.size, before.size);
                EXPECT_EQ(after.modifiedNs, before.modifiedNs);
                EXPECT_EQ(after.inode, before.inode);
                EXPECT_NE(after.changedNs, before.changedNs);
                break;
            case Field::Inode:
                EXPECT_EQ(after.size, before.size);
                EXPECT_EQ(after.modifiedNs, before.modifiedNs);
                EXPECT_NE(after.inode, before.inode);
                // SameFile must tell the two apart although size and modification time agree.
                EXPECT_FALSE(after.SameFile(before));
                break;
        }
    }
}

TEST_F(FileStampTest, WhatOnlyLooksAtAFileLeavesItsStamp) {
    const struct {
        const char* name;
        std::function<FileStamp(FileStampTest&)> look;  // the stamp as this way of looking sees it
    } cases[] = {
        {"read whole",
         [](FileStampTest& t) {
             // O_NOATIME asks the kernel not to record the access. Linux grants it to the file's
             // owner, which the test is, having created the file.
             const int fd = ::open(t.Path("eq.bmp").c_str(), O_RDONLY | O_NOATIME);
             char bytes[64];
             while (::read(fd, bytes, sizeof bytes) > 0) {
             }
             ::close(fd);
             return StampOf(t.Path("eq.bmp").c_str());
         }},
        {"its open descriptor",
         [](FileStampTest& t) {
             const int fd = ::open(t.Path("eq.bmp").c_str(), O_RDONLY);
             // Taken from the descriptor while it is still open; once closed, its number no longer
             // stands for this file.
             const FileStamp stamp = StampOf(fd);
             ::close(fd);
             return stamp;
         }},
        {"through a symbolic link",
         [](FileStampTest& t) {
             // The relative target is looked up from the link's own folder, not from the working
             // directory.
             EXPECT_EQ(::symlink("eq.bmp", t.Path("link.bmp").c_str()), 0);
             return StampOf(t.Path("link.bmp").c_str());
         }},
        {"looked at again", [](FileStampTest& t) { return StampOf(t.Path("eq.bmp").c_str()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("eq.bmp", "BM pixels");
        ::unlink(Path("link.bmp").c_str());
        // Taken after the write, so that the write's own effect on the times is not mistaken for
        // an effect of looking.
        const FileStamp before = StampOf(Path("eq.bmp").c_str());
        ASSERT_TRUE(before.Exists());
        const FileStamp seen = c.look(*this);
        EXPECT_EQ(seen, before);
        EXPECT_TRUE(seen.SameFile(before));
    }
}

TEST_F(FileStampTest, AHardLinkIsTheSameFileAndASymbolicLinkItselfIsNot) {
    Write("eq.bmp", "BM pixels");
    ASSERT_EQ(::link(Path("eq.bmp").c_str(), Path("hard.bmp").c_str()), 0);
    ASSERT_EQ(::symlink("eq.bmp", Path("soft.bmp").c_str()), 0);
    // Taken once the links exist, because giving a file another name moves its change time.
    const FileStamp file = StampOf(Path("eq.bmp").c_str());
    EXPECT_TRUE(StampOf(Path("hard.bmp").c_str()).SameFile(file));
    EXPECT_TRUE(StampOf(Path("soft.bmp").c_str()).SameFile(file));
    // Links::Own stops at the link, which has an inode of its own, where the default follows it to
    // the file.
    const platform::FileStatus link = StatusOf(Path("soft.bmp").c_str(), Links::Own);
    EXPECT_TRUE(link.Is(FileKind::Link));
    EXPECT_FALSE(link.stamp.SameFile(file));
}

TEST_F(FileStampTest, EachKindOfFileIsToldAndNothingThereIsNoFile) {
    Write("eq.bmp", "BM pixels");
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    // The target does not exist, so the same name is a link when looked at itself and nothing when
    // followed.
    ASSERT_EQ(::symlink("gone", Path("dangling").c_str()), 0);
    const struct {
        const char* name;
        Links links;
        FileKind kind;
    } cases[] = {
        {"eq.bmp", Links::Follow, FileKind::Regular},
        {"", Links::Follow, FileKind::Folder},  // the folder itself
        {"fifo", Links::Follow, FileKind::Other},  // looked at without opening it, so nothing waits
        {"dangling", Links::Own, FileKind::Link},
        {"dangling", Links::Follow, FileKind::None},
        {"absent", Links::Follow, FileKind::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.links == Links::Own ? " (the link itself)" : ""));
        // Cleared first, so that an ENOENT found below was set by this look and not left over from
        // an earlier call.
        errno = 0;
        const platform::FileStatus status = StatusOf(Path(c.name).c_str(), c.links);
        EXPECT_EQ(status.kind, c.kind);
        EXPECT_EQ(status.stamp.Exists(), c.kind != FileKind::None);
        if (c.kind == FileKind::None) {
            EXPECT_EQ(errno, ENOENT);
            // A missing file yields the default stamp, so two missing files compare equal even
            // though SameFile denies them.
            EXPECT_EQ(status.stamp, FileStamp{});
            EXPECT_FALSE(status.stamp.SameFile(FileStamp{}));  // two missing files are not one file
        }
    }
}

TEST_F(FileStampTest, ACopyTakesThePermissionBitsWithoutTheSpecialOnesAndTheTimes) {
    Write("eq.bmp", "BM pixels");
    // The leading 4 is the set-user-ID bit. The status must drop it and keep the plain
    // permissions, 0640.
    ASSERT_EQ(::chmod(Path("eq.bmp").c_str(), 04640), 0);
    // Access time first, then modification time. The values differ in both parts, so a mix-up of
    // the two would show.
    const timespec times[2] = {{1400000000, 7000}, {1300000000, 5000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path("eq.bmp").c_str(), times, 0), 0);
    const platform::FileStatus status = StatusOf(Path("eq.bmp").c_str());
    EXPECT_EQ(status.attributes.mode, mode_t(0640));
    EXPECT_EQ(status.attributes.accessed.tv_sec, 1400000000);
    EXPECT_EQ(status.attributes.accessed.tv_nsec, 7000);
    EXPECT_EQ(status.attributes.modified.tv_sec, 1300000000);
    EXPECT_EQ(status.attributes.modified.tv_nsec, 5000);
    // The LL suffixes make this a 64-bit product; the result, 1300000000000005000, is far too
    // large for an int.
    EXPECT_EQ(status.stamp.modifiedNs, 1300000000LL * 1000000000LL + 5000);
    EXPECT_EQ(status.stamp.ModifiedSeconds(), 1300000000);
}

TEST(FileStamp, ItsWholeSecondsAreTheSystemsRoundedDownBefore1970Too) {
    // Plain integer division rounds towards zero and would give 0 for -500000000; rounding down
    // gives -1. An exact -1000000000 stays -1, and one nanosecond earlier is already -2.
    const struct {
        long long ns, seconds;
    } cases[] = {{0, 0}, {1500000000LL, 1}, {999999999LL, 0}, {-1, -1}, {-500000000LL, -1}, {-1000000000LL, -1},
                 {-1000000001LL, -2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ns);
        FileStamp stamp;
        stamp.modifiedNs = c.ns;
        EXPECT_EQ(stamp.ModifiedSeconds(), c.seconds);
    }
}

TEST_F(FileStampTest, AFileSaysHowManyNamesItHas) {
    Write("eq.bmp", "BM pixels");
    EXPECT_EQ(StatusOf(Path("eq.bmp").c_str()).names, 1u);
    // A hard link is a second name for the same inode, so the count seen through the first name
    // rises to 2.
    ASSERT_EQ(::link(Path("eq.bmp").c_str(), Path("hard.bmp").c_str()), 0);
    EXPECT_EQ(StatusOf(Path("eq.bmp").c_str()).names, 2u);
}

}  // namespace
