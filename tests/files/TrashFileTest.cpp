// Delete's removal, into the Trash where one can be had.
// GIO's headers first: the toolkit's "signals" keyword would rename a field of theirs.
#include "tests/support/ScopedGio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include "files/FileTransfer.h"
#include "platform/desktop/Trash.h"
#include "tests/support/TestEnvironment.h"
#include "tools/bmpwriter/MakeBmp.h"

namespace {

using testsupport::NoTrashHere;
using testsupport::ScopedGioSource;

// Where no Trash can be had, a confirmed Delete removes the file at once, as
// it would on a file system without one, but only when the question said so;
// where one can, it goes there.
TEST(TrashFile, WithoutATrashTheFileIsRemovedAtOnceOnlyWhenTheUserWasTold) {
    testsupport::ScopedUserFolders folders;
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files";
    const struct {
        const char* name;
        platform::GioSource source;
        bool trashed;
    } rows[] = {
        {"GIO finds a Trash", {}, true},
        {"GIO says the file system has none", {.trash = &NoTrashHere}, false},
        {"no GIO library", {.library = "libgio-lumivale-absent.so.0"}, false},
        {"a library without GIO's calls", {.library = "libglib-2.0.so.0"}, false},
    };
    for (const auto& row : rows) {
        for (const files::IfNoTrash ifNoTrash : {files::IfNoTrash::RemoveForGood, files::IfNoTrash::Keep}) {
            const bool told = ifNoTrash == files::IfNoTrash::RemoveForGood;
            SCOPED_TRACE(std::string(row.name) + (told ? ", the user told" : ", the user not told"));
            ScopedGioSource gio(row.source);
            ASSERT_EQ(platform::Gio() != nullptr, row.source.library == platform::GioSource().library);
            const QString name = QString("eq-%1-%2.bmp").arg(&row - rows).arg(told);
            const QString path = folders.Root() + "/" + name;
            bmpwriter::WriteBytes(QFile::encodeName(path).toStdString(), {1, 2, 3});
            const files::TrashOutcome outcome = files::TrashFile(QFile::encodeName(path), ifNoTrash);
            EXPECT_EQ(int(outcome), int(row.trashed ? files::TrashOutcome::Trashed
                                        : told      ? files::TrashOutcome::RemovedForGood
                                                    : files::TrashOutcome::KeptNoTrash));
            EXPECT_EQ(QFileInfo::exists(path), !row.trashed && !told);
            EXPECT_EQ(QFileInfo::exists(trash + "/" + name), row.trashed);
            // A disk that said no once is asked about as one without a Trash.
            bmpwriter::WriteBytes(QFile::encodeName(path).toStdString(), {1, 2, 3});
            EXPECT_EQ(platform::HasTrash(QFile::encodeName(path)), row.trashed);
            QFile::remove(path);
        }
    }
    // Another GIO judges afresh.
    const QString path = folders.Root() + "/eq-again.bmp";
    bmpwriter::WriteBytes(QFile::encodeName(path).toStdString(), {1, 2, 3});
    EXPECT_TRUE(platform::HasTrash(QFile::encodeName(path)));
}

// A real disk without a Trash: a tmpfs (/dev/shm is one). GIO refuses it, and
// the question knows so before anything is done, without a folder made there.
TEST(TrashFile, ATmpfsHasNoTrashAndThatIsKnownBeforeTheQuestion) {
    QTemporaryDir shm("/dev/shm/lumivale-notrash-XXXXXX");
    ASSERT_TRUE(shm.isValid()) << "/dev/shm, a tmpfs, is needed for this test";
    struct statfs fs {};
    ASSERT_EQ(::statfs(QFile::encodeName(shm.path()).constData(), &fs), 0);
    ASSERT_EQ(fs.f_type, TMPFS_MAGIC) << "/dev/shm must be a tmpfs";
    struct stat home {}, disk {};
    ASSERT_EQ(::stat(g_get_home_dir(), &home), 0);
    ASSERT_EQ(::stat(QFile::encodeName(shm.path()).constData(), &disk), 0);
    // A home on that very tmpfs would have its Trash there: nothing would be proven.
    ASSERT_NE(home.st_dev, disk.st_dev) << "the tests' home must lie on another disk than /dev/shm";
    const QStringList topBefore = QDir("/dev/shm").entryList({".Trash*"}, QDir::AllEntries | QDir::Hidden);
    const QByteArray file = QFile::encodeName(shm.path() + "/eq000001.bmp");
    bmpwriter::WriteBytes(file.toStdString(), {1, 2, 3});
    const QByteArray atHome = QByteArray(g_get_home_dir()) + "/eq-at-home.bmp";
    bmpwriter::WriteBytes(atHome.toStdString(), {1, 2, 3});

    EXPECT_FALSE(platform::HasTrash(file));
    EXPECT_TRUE(platform::HasTrash(atHome));  // the same question can say yes
    // GIO itself refuses it: kept when the user was not told, removed when told.
    EXPECT_EQ(int(files::TrashFile(file, files::IfNoTrash::Keep)), int(files::TrashOutcome::KeptNoTrash));
    EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(file)));
    EXPECT_EQ(int(files::TrashFile(file, files::IfNoTrash::RemoveForGood)), int(files::TrashOutcome::RemovedForGood));
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(file)));
    EXPECT_EQ(QDir("/dev/shm").entryList({".Trash*"}, QDir::AllEntries | QDir::Hidden), topBefore);
    QFile::remove(QFile::decodeName(atHome));
    platform::ForgetTrashlessDisks();
}

}  // namespace
