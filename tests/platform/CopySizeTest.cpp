#include <QImage>
#include <gtest/gtest.h>

#include "platform/picture/CopySize.h"
#include "platform/picture/SmoothScale.h"
#include "tests/support/QtPrinters.h"

namespace {

using platform::CopySize;
using Kind = platform::CopySize::Kind;

TEST(CopySize, TheCopysSizeIsInProportionNeverZeroAndNeverLargerThanThePicture) {
    const struct {
        QSize picture;
        CopySize size;
        QSize copy;
    } cases[] = {
        {{3840, 2160}, {}, {3840, 2160}},
        {{3840, 2160}, {Kind::Half, 0}, {1920, 1080}},
        {{5, 3}, {Kind::Half, 0}, {3, 2}},  // an odd side rounds up
        {{1, 7}, {Kind::Half, 0}, {1, 4}},
        {{1, 1}, {Kind::Half, 0}, {1, 1}},
        {{3840, 2160}, {Kind::Width, 1280}, {1280, 720}},
        {{3840, 2160}, {Kind::Width, 1920}, {1920, 1080}},
        {{1366, 768}, {Kind::Width, 1000}, {1000, 562}},  // 562.2
        {{1000, 3}, {Kind::Width, 500}, {500, 2}},        // 1.5, a half up
        {{1920, 1080}, {Kind::Width, 1919}, {1919, 1079}},
        {{1920, 1080}, {Kind::Width, 1920}, {1920, 1080}},  // at the picture's width: as it is
        {{1920, 1080}, {Kind::Width, 2560}, {1920, 1080}},  // above: never enlarged
        {{3840, 2160}, {Kind::Width, 1}, {1, 1}},
        {{100, 250}, {Kind::Width, 1}, {1, 3}},  // 2.5
        {{3840, 1}, {Kind::Width, 1280}, {1280, 1}},  // a third of a pixel is still one
        {{3840, 1}, {Kind::Half, 0}, {1920, 1}},
        {{3840, 2160}, {Kind::Width, 0}, {3840, 2160}},   // no width at all: as it is
        {{3840, 2160}, {Kind::Width, -5}, {3840, 2160}},
        {{65535, 65535}, {Kind::Width, 65534}, {65534, 65534}},  // no overflow on the way
        {{}, {Kind::Half, 0}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::SizeOfCopy(c.picture, c.size), c.copy)
            << c.picture.width() << "x" << c.picture.height() << " to " << platform::CopySizeText(c.size).toStdString();
}

// Four pixels to each of the copy's, all different: the nearest pixel would be
// one of them, the average is none of them.
QImage Blocks() {
    QImage picture(4, 2, QImage::Format_RGB32);
    const QRgb pixels[2][4] = {{qRgb(0, 200, 10), qRgb(40, 100, 30), qRgb(255, 0, 0), qRgb(1, 3, 5)},
                               {qRgb(80, 0, 50), qRgb(120, 100, 90), qRgb(1, 1, 1), qRgb(2, 4, 6)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) picture.setPixel(x, y, pixels[y][x]);
    return picture;
}

TEST(CopySize, AHalfCopysPixelsAreTheAverageOfTheFourTheyCover) {
    const QImage picture = Blocks();
    const QSize half = platform::SizeOfCopy(picture.size(), {Kind::Half, 0});
    ASSERT_EQ(half, QSize(2, 1));
    const QImage copy = platform::ShrunkForCopy(picture, half);
    ASSERT_EQ(copy.size(), half);
    // (0+40+80+120)/4, (200+100+0+100)/4, (10+30+50+90)/4; then (255+1+1+2)/4 = 64.75, (0+3+1+4)/4, (0+5+1+6)/4.
    EXPECT_EQ(QColor(copy.pixel(0, 0)), QColor(60, 100, 45));
    EXPECT_EQ(QColor(copy.pixel(1, 0)), QColor(65, 2, 3));
    // A shrink that is no whole number of pixels is the view's own average, bit for bit.
    QImage odd(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < odd.height(); ++y)
        for (int x = 0; x < odd.width(); ++x) odd.setPixel(x, y, qRgb(x * 37 % 256, y * 53 % 256, (x * y * 29) % 256));
    const QSize oddHalf = platform::SizeOfCopy(odd.size(), {Kind::Half, 0});
    EXPECT_EQ(platform::ShrunkForCopy(odd, oddHalf), platform::SmoothScaled(odd, oddHalf));
    // Full size is the picture itself, not a copy of it resampled.
    EXPECT_EQ(platform::ShrunkForCopy(picture, picture.size()).constBits(), picture.constBits());
}

TEST(CopySize, TheChoicesTextsReadBackAndAnythingElseIsNoSize) {
    for (const CopySize& size : platform::OfferedCopySizes({Kind::Width, 800}))
        EXPECT_EQ(platform::CopySizeFromText(platform::CopySizeText(size)), size) << platform::CopySizeText(size).toStdString();
    EXPECT_EQ(platform::OfferedCopySizes({Kind::Width, 800}).size(), 5);
    EXPECT_EQ(platform::OfferedCopySizes({Kind::Width, 1280}).size(), 4);  // offered already: not twice
    const struct {
        const char* typed;
        std::optional<CopySize> size;
    } cases[] = {
        {"1600", CopySize{Kind::Width, 1600}},
        {" 1600  wide ", CopySize{Kind::Width, 1600}},
        {"1600 px", CopySize{Kind::Width, 1600}},
        {"HALF", CopySize{Kind::Half, 0}},
        {"full", CopySize{}},
        {"1", CopySize{Kind::Width, 1}},
        {"65535", CopySize{Kind::Width, 65535}},
        {"65536", std::nullopt},
        {"0", std::nullopt},
        {"-1280", std::nullopt},
        {"12 80", std::nullopt},
        {"1280x720", std::nullopt},
        {"", std::nullopt},
        {"wide", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::CopySizeFromText(c.typed), c.size) << '"' << c.typed << '"';
}

}  // namespace
