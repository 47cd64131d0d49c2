#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "platform/picture/ShallowShrink.h"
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

// The exact area average, slowly: positions in 1/w and 1/h of a source
// pixel make every overlap a whole number, and the sums are exact in doubles.
// Channel c of target pixel (x, y) is at ((y * w + x) * 3 + c).
std::vector<double> ExactAverage(const QImage& in, QSize size) {
    const long W = in.width(), H = in.height(), w = size.width(), h = size.height();
    std::vector<double> out(std::size_t(w * h * 3));
    for (long oy = 0; oy < h; ++oy) {
        const long top = oy * H, bottom = top + H;
        for (long ox = 0; ox < w; ++ox) {
            const long left = ox * W, right = left + W;
            double sum[3] = {0, 0, 0};
            for (long sy = top / h; sy * h < bottom; ++sy) {
                const long high = std::min(bottom, (sy + 1) * h) - std::max(top, sy * h);
                const auto* row = reinterpret_cast<const QRgb*>(in.constScanLine(int(sy)));
                for (long sx = left / w; sx * w < right; ++sx) {
                    const long wide = std::min(right, (sx + 1) * w) - std::max(left, sx * w);
                    const QRgb p = row[sx];
                    sum[0] += double(wide * high) * qRed(p);
                    sum[1] += double(wide * high) * qGreen(p);
                    sum[2] += double(wide * high) * qBlue(p);
                }
            }
            for (int c = 0; c < 3; ++c) out[std::size_t((oy * w + ox) * 3 + c)] = sum[c] / double(W * H);
        }
    }
    return out;
}

// The farthest any channel of a picture is from the exact average.
double DistanceFromExact(const QImage& picture, const std::vector<double>& exact) {
    double worst = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const int channels[3] = {qRed(p), qGreen(p), qBlue(p)};
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(channels[c] - exact[std::size_t((y * picture.width() + x) * 3 + c)]));
        }
    return worst;
}

// Every shrink by up to 64 is the exact area average, to within the half
// level of its rounding and a twentieth of the weights' (so within one level
// of the exact average rounded), on the vector path and the plain one alike.
// Qt's own is up to six and a half levels off it near the picture's size
// (at 1.01; two and a half at the maximised preview's 1.3, one and a half at
// 2.6), so ours is up to six levels from Qt's there. Ratios near one and three, the
// maximised preview's 1.3 and 2.6, spans of one source pixel into one target
// pixel, widths around the vector steps, and a shrink by more in one
// direction than the other.
TEST(SmoothScale, EveryShrinkIsTheExactAreaAverageOnBothPaths) {
    struct Case {
        QSize from, to;
    };
    const Case cases[] = {
        {{1000, 700}, {990, 693}},   // 1.01
        {{1920, 1080}, {1477, 831}}, // 1.3, a maximised 1080p window
        {{600, 401}, {400, 267}},    // 1.5
        {{1000, 600}, {500, 300}},   // 2
        {{1920, 1080}, {738, 415}},  // 2.6
        {{897, 601}, {300, 201}},    // 2.99
        {{960, 720}, {320, 240}},    // 3
        {{1283, 723}, {987, 335}},   // odd sizes, 1.3 and 2.16
        {{3, 40}, {1, 17}},          // one pixel wide
        {{2, 2}, {1, 1}},
        {{1931, 7}, {1487, 5}},      // no width a multiple of four
        {{13, 9}, {11, 5}},
        {{1000, 700}, {500, 100}},   // 2 and 7
        {{64, 48}, {1, 1}},          // all into one pixel
    };
    for (const Case& c : cases) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(testing::Message() << c.from.width() << "x" << c.from.height() << " to " << c.to.width() << "x"
                                            << c.to.height() << " kind " << kind);
            const QImage picture = Picture(kind, c.from.width(), c.from.height());
            const std::vector<double> exact = ExactAverage(picture, c.to);
            const QImage vectors = platform::SmoothScaled(picture, c.to), plain = platform::SmoothScaled(picture, c.to, false);
            const QImage qts = picture.scaled(c.to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            ASSERT_EQ(vectors.size(), c.to);
            ASSERT_EQ(plain.size(), c.to);
            EXPECT_LE(DistanceFromExact(vectors, exact), 0.55);
            EXPECT_LE(DistanceFromExact(plain, exact), 0.55);
            EXPECT_LE(WorstDifference(vectors, qts), 6);
            EXPECT_EQ(vectors.pixel(0, 0) >> 24, 0xFFu);
            EXPECT_EQ(plain.pixel(0, 0) >> 24, 0xFFu);
        }
    }
}

// The shrink down to a third on the vector path gives the plain path's
// pixels bit for bit, for every width around its steps of four pixels and
// spans of two, three and four rows. Where the processor has no AVX2 the test
// says so rather than hold the plain path against itself.
TEST(SmoothScale, TheShallowShrinksVectorPathIsThePlainPathBitForBit) {
    if (!platform::ShallowShrinkHasVectors())
        GTEST_SKIP() << "this processor has no AVX2: the vector path cannot be checked on it, and the program does not use it here";
    for (int width : {2, 4, 5, 7, 8, 9, 15, 16, 17, 33, 641})
        for (int target : {(width * 10 + 28) / 29, width * 3 / 4, width - 1})
            for (QSize rows : {QSize(100, 77), QSize(100, 34), QSize(100, 99)}) {
                const QSize from(width, rows.width()), to(std::max(1, target), rows.height());
                ASSERT_TRUE(platform::ShallowShrinkFits(from, to));
                SCOPED_TRACE(testing::Message() << width << " to " << to.width() << ", rows to " << rows.height());
                const QImage picture = Picture(0, from.width(), from.height());
                EXPECT_EQ(platform::ShallowShrink(picture, to), platform::ShallowShrink(picture, to, false));
            }
}

TEST(SmoothScale, AnythingButShrinkingAnOpaquePictureIsQtsOwn) {
    const QImage picture = Picture(2, 200, 100);
    // Grown, taller, as wide, a hundredth.
    const QSize sizes[] = {{400, 200}, {100, 200}, {200, 50}, {2, 1}};
    for (QSize size : sizes)
        EXPECT_EQ(platform::SmoothScaled(picture, size), picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const QImage translucent = picture.convertToFormat(QImage::Format_ARGB32);
    for (QSize size : {QSize(50, 25), QSize(150, 75)})
        EXPECT_EQ(platform::SmoothScaled(translucent, size),
                  translucent.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace
