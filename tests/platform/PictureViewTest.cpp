// A picture read straight into its view (rows shrunk as they are read) is
// the view the window made before, bit for bit: the whole picture decoded,
// then SmoothScaled; and where the shrink does not take rows, nothing is
// made and the caller decodes the picture whole.
#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/bitmap/BitmapErrors.h"
#include "platform/picture/PictureLoader.h"
#include "platform/picture/ShallowShrink.h"
#include "platform/picture/SmoothScale.h"
#include "tests/support/NoisyBmp.h"

namespace {

using testsupport::Noise;

struct Case {
    const char* name;
    int width, height;  // a negative height is top-down
    QSize view;
    int bitCount = 24;
    std::uint32_t compression = 0;
    std::array<std::uint32_t, 3> masks{};
    bool straight = true;  // made from the rows as read
};

std::vector<std::uint8_t> FileOf(const Case& c) {
    return testsupport::NoisyBmp(c.width, c.height, c.bitCount, c.compression, c.masks);
}

// The view read straight from path, or the class of its error.
struct Outcome {
    QImage view;
    QSize picture;
    std::string error;
};

Outcome Straight(const QByteArray& path, QSize view) {
    Outcome o;
    try {
        o.view = platform::LoadPictureView(path, [view](QSize) { return view; }, o.picture);
    } catch (const std::exception& e) {
        o.error = typeid(e).name();
    }
    return o;
}

TEST(PictureView, ReadStraightIntoTheViewIsSmoothScaledOfTheWholePictureBitForBit) {
    using M = std::array<std::uint32_t, 3>;
    const M usual{0xFF0000, 0xFF00, 0xFF}, rgb565{0xF800, 0x7E0, 0x1F};
    const std::vector<Case> cases = {
        {"1080p maximised: a shallow shrink", 1920, 1080, {1649, 927}},
        {"4K maximised: a shallow shrink", 3840, 2160, {1649, 927}},
        {"8K maximised: the area average", 7680, 4320, {1649, 927}},
        {"1080p in a small window: the area average", 1920, 1080, {600, 337}},
        {"top-down, shallow", 1001, -563, {700, 400}},
        {"top-down, area", 1001, -563, {200, 113}},
        {"odd sizes, almost its own size", 1023, 577, {1022, 576}},
        {"three times smaller exactly", 999, 600, {333, 200}},
        {"a shallow shrink across, the area average down", 1000, 1000, {800, 200}},
        {"32-bit, its fourth byte noise, shallow", 1919, 1079, {1477, 831}, 32},
        {"32-bit top-down, area", 1001, -563, {250, 140}, 32},
        {"32-bit bit fields, the usual channels", 1280, 720, {1000, 562}, 32, 3, usual},
        {"5-6-5, shallow", 1281, 721, {1000, 563}, 16, 3, rgb565},
        {"5-6-5 top-down, area", 1281, -721, {320, 180}, 16, 3, rgb565},
        {"8-bit palette, shallow", 1001, 600, {700, 420}, 8},
        {"RLE8: decoded whole", 1000, 600, {700, 420}, 8, 1, {}, false},
        {"no shrink: as it is", 600, 400, {}, 24, 0, {}, false},
        {"enlarged: Qt's", 600, 400, {800, 533}, 24, 0, {}, false},
        {"shrunk more than 64 times: Qt's", 7000, 100, {100, 50}, 24, 0, {}, false},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = QFile::encodeName(folder.filePath("eq000001.bmp"));
        bmpwriter::WriteBytes(path.toStdString(), FileOf(c));
        const QImage whole = platform::LoadPicture(path);
        ASSERT_FALSE(whole.isNull());
        const Outcome now = Straight(path, c.view);
        EXPECT_EQ(now.error, "");
        EXPECT_EQ(now.picture, whole.size());
        EXPECT_EQ(now.view.isNull(), !c.straight);
        if (!c.straight) continue;
        const QImage today = platform::SmoothScaled(whole, c.view);
        EXPECT_EQ(now.view.size(), c.view);
        EXPECT_EQ(now.view.format(), today.format());
        EXPECT_TRUE(now.view == today) << "the pixels differ";
    }
}

// The plain path, rows of three bytes and of four, against ShallowShrink's
// plain path: the same pixels on a processor without the vector paths.
TEST(PictureView, TheShallowShrinkOfRowsTakesThePlainPathToTheSamePixels) {
    QImage picture(1001, 563, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, 0xFF000000u | Noise(x, y));
    const QSize view(700, 400);
    const QImage today = platform::ShallowShrink(picture, view, false);
    ASSERT_FALSE(today.isNull());
    for (const int pixelBytes : {3, 4}) {
        SCOPED_TRACE(pixelBytes);
        const QImage now = platform::ShallowShrinkOfRows(
            picture.size(), view, pixelBytes,
            [&](int first, int last, const std::function<void(int, const std::uint8_t*)>& take) {
                // Each band's rows of its own, as the file's reader gives them.
                std::vector<std::uint8_t> row(std::size_t(picture.width()) * 4);
                for (int y = first; y < last; ++y) {
                    const auto* line = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
                    // The fourth byte is noise too: it must count for nothing.
                    for (int x = 0; x < picture.width(); ++x)
                        for (int k = 0; k < pixelBytes; ++k)
                            row[std::size_t(x * pixelBytes + k)] =
                                std::uint8_t(k < 3 ? line[x] >> (8 * k) : Noise(y, x));
                    take(y, row.data());
                }
            },
            false);
        EXPECT_TRUE(now == today) << "the pixels differ";
    }
}

// A file refused by its headers fails as a decode of it does; one cut short
// of its rows fails with the read error.
TEST(PictureView, AFileThatCannotBeReadFailsAsItsDecodeDoes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.filePath("eq000001.bmp"));
    std::vector<std::uint8_t> bytes = FileOf({"", 1920, 1080, {}});
    bytes.resize(bytes.size() - 1920 * 3 * 10);
    bmpwriter::WriteBytes(path.toStdString(), bytes);
    EXPECT_EQ(Straight(path, {1649, 927}).error, typeid(bitmap::EReadError).name());
    EXPECT_EQ(Straight(QFile::encodeName(folder.filePath("gone.bmp")), {1649, 927}).error,
              typeid(bitmap::EFOpenError).name());
}

// The conformance suite's files of the kinds the shortcut takes (24-bit,
// 32-bit, 5-6-5 and the other bit fields and palettes, bottom-up and
// top-down), their 127x64 pictures read into views a shallow shrink and an
// area average make: each view is SmoothScaled of the picture decoded
// whole; the others (RLE, broken) make no view and fail as their decode.
TEST(PictureView, TheConformanceSuiteReadIntoTheViewIsSmoothScaledOfItsPicture) {
    QDirIterator files(QStringLiteral(LUMIVALE_BMPSUITE), {QStringLiteral("*.bmp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int compared = 0, straight = 0;
    while (files.hasNext()) {
        const QByteArray path = QFile::encodeName(files.next());
        SCOPED_TRACE(path.toStdString());
        QImage whole;
        std::string error;
        try {
            whole = platform::LoadPicture(path);
        } catch (const std::exception& e) {
            error = typeid(e).name();
        }
        for (const QSize view : {QSize(100, 50), QSize(30, 15)}) {
            const Outcome now = Straight(path, view);
            ++compared;
            if (!error.empty()) {
                // Refused by its headers, or broken in its pixels: the same error, or none
                // from the headers alone for a file whose pixels the shortcut does not read.
                if (!now.error.empty()) {
                    EXPECT_EQ(now.error, error);
                }
                EXPECT_TRUE(now.view.isNull());
                continue;
            }
            EXPECT_EQ(now.error, "");
            if (whole.isNull()) continue;
            EXPECT_EQ(now.picture, whole.size());
            if (now.view.isNull()) continue;
            ++straight;
            EXPECT_TRUE(now.view == platform::SmoothScaled(whole, view)) << "the pixels differ at " << view.width();
        }
    }
    ASSERT_GT(compared, 160) << "the suite is not at " << LUMIVALE_BMPSUITE;
    EXPECT_GT(straight, 80) << "few of the suite's files were read straight into the view";
    std::printf("%d views compared, %d read straight\n", compared, straight);
}

}  // namespace
