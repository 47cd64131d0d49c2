// The pixel memory kept for the next picture: only a block of the size the
// next is expected to need, and none taken for a picture not wanted.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/picture/PictureLoader.h"
#include "tools/bmpwriter/MakeBmp.h"
#include "tools/bmpwriter/RleWriter.h"

namespace {

class PixelPool : public ::testing::Test {
protected:
    QByteArray Write(const char* name, int w, int h) {
        bmpwriter::BmpSpec s;
        s.width = w;
        s.height = h;
        const QByteArray path = QFile::encodeName(dir.path()) + "/" + name;
        bmpwriter::WriteBytes(path.toStdString(), bmpwriter::MakeBmp(s));
        return path;
    }
    // Pictures of tens of megapixels in files of a few kilobytes.
    QByteArray WriteRle(const char* name, int w, int h) {
        bmpwriter::BmpSpec s;
        s.width = w;
        s.height = h;
        s.bitCount = 8;
        s.compression = 1;
        s.palette = {0x102030, 0x405060};
        s.pixel = [](int, int) { return 1u; };
        const QByteArray path = QFile::encodeName(dir.path()) + "/" + name;
        bmpwriter::WriteBytes(path.toStdString(), bmpwriter::MakeRleBmp(s));
        return path;
    }
    static std::size_t Bytes(int w, int h) { return std::size_t(w) * std::size_t(h) * 4; }
    QTemporaryDir dir;
};

TEST_F(PixelPool, KeepsTheBlockLetGoOnlyWhileTheNextIsExpectedAtItsSize) {
    const QByteArray big = Write("big.bmp", 600, 400);
    struct Case {
        QSize expected;
        std::size_t spare;
    };
    for (const Case c : {Case{QSize(600, 400), Bytes(600, 400)}, Case{QSize(100, 50), 0},
                         Case{QSize(1200, 800), 0}, Case{QSize(300, 200), 0}}) {
        platform::LoadPicture(big);  // its block back in the pool as the image goes
        ASSERT_EQ(platform::SparePixelBytesForTests(), Bytes(600, 400));
        platform::ExpectPictureOfSize(c.expected);
        EXPECT_EQ(platform::SparePixelBytesForTests(), c.spare) << c.expected.width() << "x" << c.expected.height();
    }
}

// 64 MiB of pixels (4096x4096) is the most kept beside the shown picture: a
// block past it goes back to the system even while the next is expected at
// its size.
TEST_F(PixelPool, KeepsNoBlockPastTheMostKeptBesideTheShownPicture) {
    struct Case {
        int w, h;
        bool kept;
    };
    for (const Case c : {Case{4096, 4096, true}, Case{4096, 4097, false}, Case{7680, 4320, false}}) {
        const QSize size(c.w, c.h);
        EXPECT_EQ(platform::KeptBesideTheShown(size), c.kept) << c.w << "x" << c.h;
        platform::ExpectPictureOfSize(size);
        const QByteArray path = WriteRle("huge.bmp", c.w, c.h);
        ASSERT_EQ(platform::LoadPicture(path).size(), size);
        EXPECT_EQ(platform::SparePixelBytesForTests(), c.kept ? Bytes(c.w, c.h) : 0u) << c.w << "x" << c.h;
        platform::ExpectPictureOfSize(QSize(1, 1));  // and gone again
        ASSERT_EQ(platform::SparePixelBytesForTests(), 0u);
    }
}

TEST_F(PixelPool, APictureWantedOnlyAtAnotherSizeIsNotDecodedAndTakesNoBlock) {
    const QByteArray small = Write("small.bmp", 64, 32), big = Write("big.bmp", 600, 400);
    platform::LoadPicture(small);
    ASSERT_EQ(platform::SparePixelBytesForTests(), Bytes(64, 32));
    EXPECT_TRUE(platform::LoadPictureOfSize(big, QSize(64, 32)).isNull());
    EXPECT_EQ(platform::SparePixelBytesForTests(), Bytes(64, 32));  // the small block still there, none of the big
    const QImage same = platform::LoadPictureOfSize(small, QSize(64, 32));
    EXPECT_EQ(same.size(), QSize(64, 32));
    EXPECT_EQ(platform::SparePixelBytesForTests(), 0u);  // the spare went into it
}

TEST_F(PixelPool, ABrokenPictureWantedAtASizeStillGivesItsError) {
    const QByteArray broken = QFile::encodeName(dir.path()) + "/broken.bmp";
    bmpwriter::WriteBytes(broken.toStdString(), {'B', 'M', 1, 2, 3});
    EXPECT_ANY_THROW(platform::LoadPictureOfSize(broken, QSize(64, 32)));
}

}  // namespace
