// A thumbnail shrunk as the file's rows are read is today's thumbnail bit for
// bit: the whole picture decoded, then SmoothScaled.
#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>
#include <cstdio>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/bitmap/BitmapErrors.h"
#include "platform/picture/PictureLoader.h"
#include "platform/picture/SmoothScale.h"
#include "platform/picture/ThumbnailMaker.h"
#include "tests/support/NoisyBmp.h"
#include "tools/bmpwriter/MakeBmp.h"

namespace {

using testsupport::Noise;

struct Case {
    const char* name;
    int width, height;  // a negative height is top-down
    int bitCount = 24;
    std::uint32_t compression = 0;
    std::array<std::uint32_t, 3> masks{};
    int longest = 256;
    bool whileRead = true;  // shrunk as its rows are read, the whole picture never decoded
    std::size_t cut = 0;    // bytes taken off the file's end
};

std::vector<std::uint8_t> FileOf(const Case& c) {
    std::vector<std::uint8_t> bytes = testsupport::NoisyBmp(c.width, c.height, c.bitCount, c.compression, c.masks);
    bytes.resize(bytes.size() - c.cut);
    return bytes;
}

// What a call gave: a thumbnail and the picture's size, or the class of error.
struct Outcome {
    QImage thumbnail;
    QSize pictureSize;
    std::string error;
};

template <typename Make>
Outcome Try(Make make) {
    Outcome o;
    try {
        make(o);
    } catch (const std::exception& e) {
        o.error = typeid(e).name();
    }
    return o;
}

// Today's thumbnail: the picture decoded whole, then shrunk.
Outcome Today(const QByteArray& path, int longest) {
    return Try([&](Outcome& o) {
        QImage picture;
        platform::LoadPictureInto(path, picture);
        o.pictureSize = picture.size();
        const QSize size = platform::ThumbnailSize(picture.size(), longest);
        if (size.isEmpty()) return;
        o.thumbnail = size == picture.size() ? picture.copy() : platform::SmoothScaled(picture, size);
    });
}

// A case's file written into folder, made both ways; work is what
// MakeThumbnail was given.
struct Both {
    Outcome today, now;
    QImage work;
};

Both MakeBoth(const QTemporaryDir& folder, const Case& c) {
    const QByteArray path = QFile::encodeName(folder.filePath("eq000001.bmp"));
    bmpwriter::WriteBytes(path.toStdString(), FileOf(c));
    Both b;
    b.today = Today(path, c.longest);
    b.now = Try([&](Outcome& o) { o.thumbnail = platform::MakeThumbnail(path, c.longest, b.work, o.pictureSize); });
    return b;
}

TEST(ThumbnailMaker, ShrunkWhileReadIsTodaysThumbnailBitForBit) {
    using M = std::array<std::uint32_t, 3>;
    const M usual{0xFF0000, 0xFF00, 0xFF}, wide{0x3FF00000, 0xFFC00, 0x3FF}, rgb565{0xF800, 0x7E0, 0x1F};
    const std::vector<Case> cases = {
        {"1080p, 256", 1920, 1080},
        {"1080p, 128", 1920, 1080, 24, 0, {}, 128},
        {"1080p top-down, 128", 1920, -1080, 24, 0, {}, 128},
        {"odd width, 256", 1001, 563},
        {"width no multiple of the thumbnail's, top-down", 1023, -577, 24, 0, {}, 128},
        {"tall", 563, 1001},
        {"shrunk 60 times", 3840, 2160, 24, 0, {}, 64},
        {"32-bit, its fourth byte noise", 1919, 1079, 32},
        {"32-bit top-down", 1001, -563, 32, 0, {}, 128},
        {"32-bit bit fields, the usual channels", 1280, 720, 32, 3, usual},
        {"32-bit bit fields of 10 bits", 1280, 720, 32, 3, wide},
        {"5-6-5", 1281, 721, 16, 3, rgb565},
        {"8-bit palette, odd width", 1001, 600, 8},
        {"4-bit palette, top-down", 1003, -601, 4},
        {"1-bit palette", 1005, 603, 1, 0, {}, 128},
        {"the last row short of its padding", 1001, 563, 24, 0, {}, 256, true, 1},
        {"RLE8, decoded whole", 1000, 600, 8, 1, {}, 256, false},
        {"RLE4, decoded whole", 1000, 600, 4, 2, {}, 256, false},
        {"a shallow shrink, decoded whole", 600, 400, 24, 0, {}, 256, false},
        {"no shrink: its own thumbnail", 200, 100, 24, 0, {}, 256, false},
        {"1 pixel", 1, 1, 24, 0, {}, 256, false},
        {"1 pixel wide", 1, 1000, 24, 0, {}, 128, false},
        {"1 pixel high", 1000, 1, 24, 0, {}, 128, false},
        {"1 pixel wide, 32-bit", 1, 1000, 32, 0, {}, 128, false},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [today, now, work] = MakeBoth(folder, c);
        ASSERT_EQ(today.error, "");
        ASSERT_FALSE(today.thumbnail.isNull());
        EXPECT_EQ(now.error, "");
        EXPECT_EQ(now.pictureSize, today.pictureSize);
        EXPECT_EQ(now.thumbnail.size(), today.thumbnail.size());
        EXPECT_EQ(now.thumbnail.format(), today.thumbnail.format());
        EXPECT_TRUE(now.thumbnail == today.thumbnail) << "the pixels differ";
        // Whether the picture was held whole: what the path taken shows.
        EXPECT_EQ(work.isNull(), c.whileRead);
    }
}

TEST(ThumbnailMaker, AFileShortOfItsRowsFailsAsToday) {
    // Short of its pixel data by a row, by all but the headers, and a file
    // that is empty; uncompressed 24 and 32 bits, and RLE.
    const std::vector<Case> cases = {
        {"24-bit, a row short", 1920, 1080, 24, 0, {}, 256, true, 1920 * 3},
        {"24-bit top-down, half its rows short", 1920, -1080, 24, 0, {}, 128, true, 1920 * 3 * 540},
        {"32-bit, a byte short of its last row", 1280, 720, 32, 0, {}, 128, true, 5},
        {"8-bit, a row short", 1001, 600, 8, 0, {}, 256, true, 1004},
        {"RLE8, cut", 1000, 600, 8, 1, {}, 256, false, 5000},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [today, now, work] = MakeBoth(folder, c);
        ASSERT_NE(today.error, "") << "the case is no short file";
        EXPECT_EQ(now.error, today.error);
        EXPECT_TRUE(now.thumbnail.isNull());
    }
    const QByteArray empty = QFile::encodeName(folder.filePath("eq000002.bmp"));
    bmpwriter::WriteBytes(empty.toStdString(), {});
    QImage work;
    QSize pictureSize{1, 1};
    EXPECT_TRUE(platform::MakeThumbnail(empty, 256, work, pictureSize).isNull());
    EXPECT_TRUE(pictureSize.isEmpty());
    EXPECT_THROW(
        {
            QSize none;
            platform::MakeThumbnail(QFile::encodeName(folder.filePath("gone.bmp")), 256, work, none);
        },
        bitmap::EFOpenError);
}

// The conformance suite's odd files (headers of every version, bit fields,
// top-down, palettes short and long, cut or lying sizes), their 127x64
// pictures shrunk to 32 pixels, the area average's: each thumbnail, or the
// class of its error, is today's.
TEST(ThumbnailMaker, TheConformanceSuiteGivesTodaysThumbnailsAndErrors) {
    QDirIterator files(QStringLiteral(LUMIVALE_BMPSUITE), {QStringLiteral("*.bmp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int compared = 0, whileRead = 0;
    while (files.hasNext()) {
        const QByteArray path = QFile::encodeName(files.next());
        SCOPED_TRACE(path.toStdString());
        const Outcome today = Today(path, 32);
        QImage work;
        const Outcome now = Try([&](Outcome& o) { o.thumbnail = platform::MakeThumbnail(path, 32, work, o.pictureSize); });
        EXPECT_EQ(now.error, today.error);
        EXPECT_EQ(now.pictureSize, today.pictureSize);
        EXPECT_TRUE(now.thumbnail == today.thumbnail) << "the pixels differ";
        ++compared;
        if (now.error.empty() && work.isNull()) ++whileRead;
    }
    ASSERT_GT(compared, 80) << "the suite is not at " << LUMIVALE_BMPSUITE;
    EXPECT_GT(whileRead, 40) << "few of the suite's files were shrunk as read";
    std::printf("%d files compared, %d shrunk as read\n", compared, whileRead);
}

}  // namespace
