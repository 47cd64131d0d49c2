#include <QImage>
#include <gtest/gtest.h>

#include "platform/picture/SmoothScale.h"

namespace {

// Pictures a screenshot can be: noise (the worst for any filter), hard edges
// a few pixels apart, and smooth gradients.
QImage Picture(int kind, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            std::uint32_t v = 0;
            switch (kind) {
                case 0: v = std::uint32_t(x * 3 + y * 7) ^ std::uint32_t(x * y); break;
                case 1: v = ((x / 3 + y / 5) & 1) != 0 ? 0xFFFFFF : 0x000000; break;
                default: v = std::uint32_t(x * 255 / w) << 16 | std::uint32_t(y * 255 / h) << 8 | std::uint32_t((x + y) * 255 / (w + h)); break;
            }
            row[x] = 0xFF000000u | (v & 0xFFFFFF);
        }
    }
    return image;
}

int WorstDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int c = 0; c < 24; c += 8)
                worst = std::max(worst, std::abs(int((a.pixel(x, y) >> c) & 255) - int((b.pixel(x, y) >> c) & 255)));
    return worst;
}

TEST(SmoothScale, ShrinkingAgreesWithQtsSmoothScalingWithinOneLevel) {
    struct Case {
        QSize from, to;
    };
    const Case cases[] = {
        {{1920, 1080}, {408, 306}},  // the view's preview of a screenshot
        {{3841, 2163}, {407, 305}},  // odd sizes, nothing aligned
        {{960, 720}, {320, 240}},    // exactly a third
        {{1000, 700}, {301, 199}},   // just past a third
        {{64, 48}, {1, 1}},          // all into one pixel
        {{4096, 130}, {64, 2}},      // the most it shrinks
        {{9, 700}, {4, 17}},
    };
    for (const Case& c : cases) {
        for (int kind = 0; kind < 3; ++kind) {
            for (bool simd : {true, false}) {
                SCOPED_TRACE(testing::Message() << c.from.width() << "x" << c.from.height() << " to " << c.to.width()
                                                << "x" << c.to.height() << " kind " << kind << " simd " << simd);
                const QImage picture = Picture(kind, c.from.width(), c.from.height());
                const QImage ours = platform::AreaAverage(picture, c.to, simd);
                const QImage qts = picture.scaled(c.to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                ASSERT_EQ(ours.size(), c.to);
                EXPECT_LE(WorstDifference(ours, qts), 1);
                EXPECT_EQ(ours.pixel(0, 0) >> 24, 0xFFu);
            }
        }
    }
}

TEST(SmoothScale, AnythingButShrinkingAnOpaquePictureIsQtsOwn) {
    const QImage picture = Picture(2, 200, 100);
    // Grown, taller, as wide, barely smaller, a half, a hundredth.
    const QSize sizes[] = {{400, 200}, {100, 200}, {200, 50}, {199, 99}, {100, 50}, {2, 1}};
    for (QSize size : sizes)
        EXPECT_EQ(platform::SmoothScaled(picture, size), picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const QImage translucent = picture.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(platform::SmoothScaled(translucent, {50, 25}),
              translucent.scaled(50, 25, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace
