// Copy to a name that asks for another format: which names ask for which,
// and that such a copy is written as safely as the copy of the bytes.
#include <QDir>
#include <cerrno>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileTransfer.h"
#include "platform/picture/PictureWriter.h"
#include "tests/support/ScopedSeams.h"
#include "tests/support/TestEnvironment.h"

namespace {

using platform::PictureFormat;

struct NameCase {
    const char* name;
    PictureFormat format;
};

TEST(PictureFormatByName, TheExtensionDecidesLetterCaseAside) {
    const NameCase cases[] = {
        {"share.png", PictureFormat::Png},
        {"/home/me/SHARE.PNG", PictureFormat::Png},
        {"share.jpg", PictureFormat::Jpeg},
        {"share.JPEG", PictureFormat::Jpeg},
        {"share.webp", PictureFormat::Webp},
        {"share.bmp.png", PictureFormat::Png},
        // The copy of the bytes, as before: a bitmap's name, and every name
        // that asks for no format this program writes.
        {"eq000001.bmp", PictureFormat::Bitmap},
        {"share.png.bmp", PictureFormat::Bitmap},
        {"share", PictureFormat::Bitmap},
        {"share.gif", PictureFormat::Bitmap},
        {"share.pngx", PictureFormat::Bitmap},
        {"share.", PictureFormat::Bitmap},
        {"/home/me/shots.png/share", PictureFormat::Bitmap},  // the folder's extension is not the file's
    };
    for (const NameCase& c : cases) EXPECT_EQ(platform::FormatForName(c.name), c.format) << c.name;
}

// Red is x * 7 % 256 and green is y * 13 % 256. Both factors are odd, so neither value repeats
// within 256 steps, and at 97 by 61 no two pixels share both. Pixel (1, 0) is (7, 0, 0), (0, 1) is
// (0, 13, 0), and at x = 37 red wraps from 259 to 3. A larger image would need another formula
// once a side passes 256.
QImage Screenshot() {
    // Every pixel different from its neighbours, so a lossy or shifted write shows.
    QImage image(97, 61, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
    return image;
}

// A file that cannot be opened gives "<missing>", so it is told apart from an empty one, which
// gives "". The alias check at the end relies on that difference.
QByteArray Get(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class PictureCopy : public ::testing::Test {
protected:
    void SetUp() override {
        const QByteArray src = QFile::encodeName(folders.Root() + "/eq000001.bmp");
        QFile f(QString::fromLocal8Bit(src));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The source stays empty: the pixels come from a QImage, and the tests use the file only
        // for its status and its identity.
        f.close();
        const timespec times[2] = {{1500000000, 0}, {1400000000, 5000}};
        ASSERT_EQ(::chmod(src.constData(), 0640), 0);
        ASSERT_EQ(::utimensat(AT_FDCWD, src.constData(), times, 0), 0);
        // Taken after chmod and utimensat, so the status holds mode 0640 and the old times. Read
        // any earlier, it would carry those of the file's creation.
        source = platform::StatusOf(src.constData());
        ASSERT_TRUE(source.Is(platform::FileKind::Regular));
        QDir().mkpath(out);
    }
    bool Write(const QImage& picture, PictureFormat format, const QString& target) {
        return files::WritePictureTo(picture, format, source, QFile::encodeName(target));
    }
    QStringList Strays() const { return QDir(out).entryList({".lumivale-*"}, QDir::Files | QDir::Hidden); }

    testsupport::ScopedUserFolders folders;
    platform::FileStatus source;
    // Built from folders, so it must be declared after it: members are initialised in the order of
    // their declaration. The folder itself is made in SetUp.
    QString out = folders.Root() + "/out";
};

TEST_F(PictureCopy, APngIsTheScreenshotsPixelsWithTheSourcesTimesAndMode) {
    const QString target = out + "/share.png";
    ASSERT_TRUE(Write(Screenshot(), PictureFormat::Png, target));
    // Naming the format makes Qt use its PNG reader, so the name's extension does not decide how
    // the bytes are read.
    const QImage back(target, "png");
    ASSERT_FALSE(back.isNull());
    // QImage counts images of different pixel formats as unequal, and the reader may choose
    // another than RGB32, so both sides are brought to the same one first.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), Screenshot());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1400000000);
    // The odd 5000 nanoseconds show that the part below a second is carried over too, which a copy
    // in whole seconds would lose.
    EXPECT_EQ(st.st_mtim.tv_nsec, 5000);
}

TEST_F(PictureCopy, EachFormatIsWrittenAsItselfOrRefusedWhereItCannotBe) {
    const struct {
        PictureFormat format;
        const char* name;
        QByteArray magic;
    } cases[] = {
        {PictureFormat::Png, "share.png", "\x89PNG\r\n"},
        {PictureFormat::Jpeg, "share.jpg", "\xFF\xD8\xFF"},
        {PictureFormat::Webp, "share.webp", "RIFF"},
        // A new picture (a region) named .bmp is a new bitmap; a whole file's copy never comes here.
        {PictureFormat::Bitmap, "share.bmp", "BM"},
    };
    // WebP is left out of these three on purpose of the loop below: it may take either branch
    // there, while PNG, JPEG and bitmap have to be writable.
    EXPECT_TRUE(platform::CanEncode(PictureFormat::Png));
    EXPECT_TRUE(platform::CanEncode(PictureFormat::Jpeg));
    EXPECT_TRUE(platform::CanEncode(PictureFormat::Bitmap));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = out + "/" + c.name;
        QFile(target).remove();
        if (platform::CanEncode(c.format)) {
            ASSERT_TRUE(Write(Screenshot(), c.format, target));
            EXPECT_TRUE(Get(target).startsWith(c.magic));
            // Only the size is compared, since JPEG does not keep pixels exactly.
            EXPECT_EQ(QImage(target).size(), Screenshot().size());
        } else {
            EXPECT_FALSE(Write(Screenshot(), c.format, target));
            EXPECT_FALSE(QFile::exists(target));
        }
    }
    EXPECT_TRUE(Strays().isEmpty());
}

TEST_F(PictureCopy, AFailedEncodeOrWriteLeavesTheTargetAsItWasAndNoTemporary) {
    const QString target = out + "/share.png";
    for (bool failAtDisk : {false, true}) {
        SCOPED_TRACE(failAtDisk ? "the disk refuses the sync" : "the encoder refuses the picture");
        // Filled anew each round, so "old" at the end of a round speaks for that round's failure
        // alone.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("old");
        f.close();
        bool written = true;
        if (failAtDisk) {
            platform::ReplaceSteps steps;
            // The comma sets errno first and then yields -1, which is how a real fsync reports a
            // failed disk.
            steps.fsync = [](int) { return errno = EIO, -1; };
            const testsupport::ScopedReplaceSteps refused(steps);
            written = Write(Screenshot(), PictureFormat::Png, target);
        } else {
            written = Write(QImage(), PictureFormat::Png, target);  // nothing a PNG can hold
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(Get(target), "old");
        EXPECT_TRUE(Strays().isEmpty());
    }
    // Nor is the source ever written over, through a name of its own.
    const QString alias = out + "/alias.png";
    // A hard link has another path but the same inode. Write hands over no source path, only its
    // status, so the refusal has to rest on the file's identity.
    ASSERT_EQ(::link(QFile::encodeName(folders.Root() + "/eq000001.bmp").constData(), QFile::encodeName(alias).constData()), 0);
    EXPECT_FALSE(Write(Screenshot(), PictureFormat::Png, alias));
    EXPECT_EQ(Get(alias), "");
}

}  // namespace
