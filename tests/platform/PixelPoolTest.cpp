// The pixel memory kept for the next picture: only a block of the size the
// next is expected to need, and none taken for a picture not wanted.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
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

// The shown picture changes size (a small one after a big one): the big
// one's block, given back as its picture goes, goes back to the system, and
// only a block of the new size is kept for the next.
TEST_F(PixelPool, AfterASizeChangeTheOldSizesBlockGoesBackAsItsPictureGoes) {
    const QByteArray big = Write("big.bmp", 600, 400), small = Write("small.bmp", 300, 200);
    platform::LetSparePixelsGo();
    const std::size_t elsewhere = platform::MappedPixelBytesForTests();  // held by tests before
    QImage shown = platform::LoadPicture(big);
    QImage next = platform::LoadPicture(small);
    shown = QImage();
    EXPECT_EQ(platform::SparePixelBytesForTests(), 0u);
    EXPECT_EQ(platform::MappedPixelBytesForTests(), elsewhere + Bytes(300, 200));
    next = QImage();
    EXPECT_EQ(platform::SparePixelBytesForTests(), Bytes(300, 200));
    EXPECT_EQ(platform::MappedPixelBytesForTests(), elsewhere + Bytes(300, 200));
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

// A picture decoded in place of the one shown takes the shown one's block,
// let go once the headers are read: the step maps nothing new. One whose
// headers are refused never lets the shown picture go.
TEST_F(PixelPool, APictureInPlaceOfTheShownTakesItsBlockOnceItsHeadersAreRead) {
    const QByteArray first = Write("first.bmp", 600, 400), second = Write("second.bmp", 600, 400);
    const QByteArray broken = QFile::encodeName(dir.path()) + "/broken.bmp";
    bmpwriter::WriteBytes(broken.toStdString(), {'B', 'M', 1, 2, 3});
    platform::LetSparePixelsGo();
    const std::size_t elsewhere = platform::MappedPixelBytesForTests();  // held by tests before
    platform::ExpectPictureOfSize(QSize(600, 400));
    QImage shown = platform::LoadPicture(first);
    ASSERT_EQ(platform::MappedPixelBytesForTests(), elsewhere + Bytes(600, 400));
    const uchar* block = shown.constBits();
    const int mapped = platform::PoolBlocksMappedForTests();
    int letGo = 0;
    const std::function<void()> letShownGo = [&] {
        ++letGo;
        shown = QImage();
    };
    EXPECT_ANY_THROW(platform::LoadPictureInPlaceOf(broken, QSize(600, 400), letShownGo));
    EXPECT_EQ(letGo, 0);
    EXPECT_FALSE(shown.isNull());
    const QImage next = platform::LoadPictureInPlaceOf(second, QSize(600, 400), letShownGo);
    EXPECT_EQ(letGo, 1);
    EXPECT_EQ(next.constBits(), block);
    EXPECT_EQ(platform::PoolBlocksMappedForTests(), mapped);
    EXPECT_EQ(platform::MappedPixelBytesForTests(), elsewhere + Bytes(600, 400));
    // Wanted at another size: not decoded, and the shown picture kept.
    shown = next;
    EXPECT_TRUE(platform::LoadPictureInPlaceOf(Write("small.bmp", 64, 32), QSize(600, 400), letShownGo).isNull());
    EXPECT_EQ(letGo, 1);
}

// A picture decoded apart goes back to the system whole as it goes: it never
// becomes the spare, and it never takes the spare either.
TEST_F(PixelPool, APictureApartNeverTouchesTheSpare) {
    const QByteArray path = Write("apart.bmp", 600, 400);
    platform::ExpectPictureOfSize(QSize(600, 400));
    platform::LoadPicture(path);
    ASSERT_EQ(platform::SparePixelBytesForTests(), Bytes(600, 400));
    const std::size_t before = platform::MappedPixelBytesForTests();
    {
        const QImage apart = platform::LoadPictureOfSizeApart(path, QSize(600, 400));
        ASSERT_EQ(apart.size(), QSize(600, 400));
        EXPECT_EQ(platform::SparePixelBytesForTests(), Bytes(600, 400));
        EXPECT_EQ(platform::MappedPixelBytesForTests(), before + Bytes(600, 400));
    }
    EXPECT_EQ(platform::SparePixelBytesForTests(), Bytes(600, 400));
    EXPECT_EQ(platform::MappedPixelBytesForTests(), before);
    EXPECT_TRUE(platform::LoadPictureOfSizeApart(path, QSize(64, 32)).isNull());
    platform::LetSparePixelsGo();
    EXPECT_EQ(platform::SparePixelBytesForTests(), 0u);
    EXPECT_EQ(platform::MappedPixelBytesForTests(), before - Bytes(600, 400));
}

TEST_F(PixelPool, ABrokenPictureWantedAtASizeStillGivesItsError) {
    const QByteArray broken = QFile::encodeName(dir.path()) + "/broken.bmp";
    bmpwriter::WriteBytes(broken.toStdString(), {'B', 'M', 1, 2, 3});
    EXPECT_ANY_THROW(platform::LoadPictureOfSize(broken, QSize(64, 32)));
}

}  // namespace
