#include "SmoothScale.h"

#include "../work/Bands.h"
#include "ShallowShrink.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#define LUMIVALE_SCALE_X86 1
#endif

namespace platform {
namespace {

// Row weights are whole numbers of this unit, so that a row wholly inside a
// target pixel adds its bytes unmultiplied; the inner rows' sums stay within
// 16 bits, and a column's within 32, for spans of up to kMostRows rows.
constexpr int kUnit = 1 << 14;
constexpr int kMostRows = 250;
constexpr int kMostShrink = 64;
static_assert(kMostShrink + 2 <= kMostRows);

// The source rows (or columns) that target index i covers, with the share of
// the first and last of them.
struct Span {
    int first = 0, last = 0;     // inclusive
    double firstShare = 1, lastShare = 1;
};

Span SpanOf(int i, double scale, int limit) {
    const double from = i * scale, to = std::min(double(limit), (i + 1) * scale);
    Span s;
    s.first = int(std::floor(from));
    s.last = std::max(s.first, int(std::ceil(to)) - 1);
    s.firstShare = std::min(to, s.first + 1.0) - from;
    s.lastShare = to - std::max(from, double(s.last));
    if (s.first == s.last) s.lastShare = s.firstShare;
    return s;
}

// One target row's column sums (four channels a pixel, in row units times
// kUnit) from the source rows of span, as floats for the horizontal pass.
// Column sums from byte from (a channel of a pixel) up to byte to of each row.
void ColumnSumsPlain(const QImage& in, const Span& span, int rowFirst, int rowLast, float* sums, int from, int to) {
    const auto* first = in.constScanLine(span.first);
    const auto* last = in.constScanLine(span.last);
    const std::uint32_t lastWeight = span.first == span.last ? 0u : std::uint32_t(rowLast);
    for (int i = from; i < to; ++i) {
        std::uint32_t inner = 0;
        for (int y = span.first + 1; y < span.last; ++y) inner += in.constScanLine(y)[i];
        sums[i] = float(inner * std::uint32_t(kUnit) + std::uint32_t(rowFirst) * first[i] + lastWeight * last[i]);
    }
}

void ColumnSumsPlain(const QImage& in, const Span& span, int rowFirst, int rowLast, float* sums) {
    ColumnSumsPlain(in, span, rowFirst, rowLast, sums, 0, in.width() * 4);
}

#ifdef LUMIVALE_SCALE_X86
// Four pixels' bytes as sixteen 16-bit words.
inline __attribute__((always_inline, target("avx2"))) __m256i Words(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The same, four pixels a step: rows wholly inside add their bytes as 16-bit
// words, and the first and last rows go through one multiply-add together.
__attribute__((target("avx2"))) void ColumnSumsAvx2(const QImage& in, const Span& span, int rowFirst, int rowLast,
                                                    float* sums) {
    const int width = in.width();
    const std::uint8_t* first = in.constScanLine(span.first);
    const std::uint8_t* last = in.constScanLine(span.last);
    const auto stride = std::size_t(in.bytesPerLine());
    const bool one = span.first == span.last;
    const __m256i weights = _mm256_set1_epi32(int(std::uint32_t(std::uint16_t(rowFirst)) |
                                                  std::uint32_t(std::uint16_t(one ? 0 : rowLast)) << 16));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const std::size_t at = std::size_t(x) * 4;
        __m256i inner = _mm256_setzero_si256();
        const std::uint8_t* row = first + stride;
        for (int y = span.first + 1; y < span.last; ++y, row += stride) inner = _mm256_add_epi16(inner, Words(row + at));
        // The multiply-adds pair pixels 0 and 2, then 1 and 3, a 128-bit lane each.
        const __m256i top = Words(first + at), bottom = Words(last + at);
        const __m256i edges02 = _mm256_madd_epi16(_mm256_unpacklo_epi16(top, bottom), weights);
        const __m256i edges13 = _mm256_madd_epi16(_mm256_unpackhi_epi16(top, bottom), weights);
        const __m256i edges01 = _mm256_permute2x128_si256(edges02, edges13, 0x20);
        const __m256i edges23 = _mm256_permute2x128_si256(edges02, edges13, 0x31);
        const __m256i inner01 = _mm256_slli_epi32(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(inner)), 14);
        const __m256i inner23 = _mm256_slli_epi32(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(inner, 1)), 14);
        _mm256_storeu_ps(sums + at, _mm256_cvtepi32_ps(_mm256_add_epi32(inner01, edges01)));
        _mm256_storeu_ps(sums + at + 8, _mm256_cvtepi32_ps(_mm256_add_epi32(inner23, edges23)));
    }
    ColumnSumsPlain(in, span, rowFirst, rowLast, sums, x * 4, width * 4);  // the last pixels
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

struct ColumnSpan {
    int first, last;
    float firstShare, lastShare, total;
};

void TargetRowPlain(const float* sums, const ColumnSpan* columns, int w, double rowTotal, std::uint32_t* target) {
    for (int ox = 0; ox < w; ++ox) {
        const ColumnSpan& c = columns[ox];
        float acc[4];
        for (int k = 0; k < 4; ++k) acc[k] = c.firstShare * sums[std::size_t(c.first) * 4 + std::size_t(k)];
        if (c.last != c.first)
            for (int k = 0; k < 4; ++k) acc[k] += c.lastShare * sums[std::size_t(c.last) * 4 + std::size_t(k)];
        for (int x = c.first + 1; x < c.last; ++x)
            for (int k = 0; k < 4; ++k) acc[k] += sums[std::size_t(x) * 4 + std::size_t(k)];
        const float scale = float(1.0 / (rowTotal * double(c.total)));
        std::uint32_t pixel = 0xFF000000u;
        for (int k = 0; k < 3; ++k)
            pixel |= std::uint32_t(std::clamp(std::lround(acc[k] * scale), 0L, 255L)) << (8 * k);
        target[ox] = pixel;
    }
}

#ifdef LUMIVALE_SCALE_X86
__attribute__((target("avx2"))) void TargetRowSse(const float* sums, const ColumnSpan* columns, int w,
                                                  double rowTotal, std::uint32_t* target) {
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int ox = 0; ox < w; ++ox) {
        const ColumnSpan& c = columns[ox];
        __m128 acc = _mm_mul_ps(_mm_set1_ps(c.firstShare), _mm_loadu_ps(sums + std::size_t(c.first) * 4));
        if (c.last != c.first)
            acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(c.lastShare), _mm_loadu_ps(sums + std::size_t(c.last) * 4)));
        for (int x = c.first + 1; x < c.last; ++x) acc = _mm_add_ps(acc, _mm_loadu_ps(sums + std::size_t(x) * 4));
        const __m128i channels = _mm_cvtps_epi32(_mm_mul_ps(acc, _mm_set1_ps(float(1.0 / (rowTotal * double(c.total))))));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(channels, channels), _mm_setzero_si128());
        target[ox] = std::uint32_t(_mm_cvtsi128_si32(_mm_or_si128(bytes, opaque)));
    }
}
#endif

}  // namespace

QImage AreaAverage(const QImage& picture, QSize size, bool simd) {
    const QImage in = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                          ? picture
                          : picture.convertToFormat(QImage::Format_RGB32);
    const int W = in.width(), H = in.height(), w = size.width(), h = size.height();
    // Beyond what the sums hold, or not a shrink at all: Qt's own.
    if (w <= 0 || h <= 0 || w >= W || h >= H || H > (kMostRows - 2) * h)
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull()) return out;
    out.fill(Qt::black);
    const double sx = double(W) / w, sy = double(H) / h;

    std::vector<ColumnSpan> columns(static_cast<std::size_t>(w));
    for (int ox = 0; ox < w; ++ox) {
        const Span s = SpanOf(ox, sx, W);
        const float firstShare = float(s.firstShare), lastShare = s.first == s.last ? 0.f : float(s.lastShare);
        columns[std::size_t(ox)] = {s.first, s.last, firstShare, lastShare,
                                    firstShare + lastShare + float(std::max(0, s.last - s.first - 1))};
    }
    // Target rows are independent: a big picture's go in bands of threads,
    // as its decode does.
    const int bands = work::BandsFor(std::size_t(W) * std::size_t(H) * 4, h, std::size_t(1) << 20);
    work::RunBands(bands, h, [&](int, int from, int to) {
        std::vector<float> sums;
        try {
            sums.resize(std::size_t(W) * 4);
        } catch (...) {
            return;  // no memory for this band's sums: its rows stay as they are
        }
        for (int oy = from; oy < to; ++oy) {
            const Span rows = SpanOf(oy, sy, H);
            const int rowFirst = int(std::lround(rows.firstShare * kUnit));
            const int rowLast = rows.first == rows.last ? 0 : int(std::lround(rows.lastShare * kUnit));
            const double rowTotal =
                double(rowFirst + rowLast) + double(std::max(0, rows.last - rows.first - 1)) * kUnit;
            auto* target = reinterpret_cast<std::uint32_t*>(out.scanLine(oy));
#ifdef LUMIVALE_SCALE_X86
            if (simd && HasAvx2()) {
                ColumnSumsAvx2(in, rows, rowFirst, rowLast, sums.data());
                TargetRowSse(sums.data(), columns.data(), w, rowTotal, target);
                continue;
            }
#endif
            ColumnSumsPlain(in, rows, rowFirst, rowLast, sums.data());
            TargetRowPlain(sums.data(), columns.data(), w, rowTotal, target);
        }
    });
    return out;
}

QImage SmoothScaled(const QImage& picture, QSize size, bool simd) {
    // Qt's own shrinking is an area average from a third of the size down to
    // a sixty-fourth, to within a level; nearer the picture's size its
    // fixed-point weights go their own way by up to four or five levels, and
    // farther below it by a level or two, and it keeps those. Between the
    // picture's size and a third of it, ours is the exact average; a shrink
    // by more in one direction than the other takes the spans of any size.
    const auto within = [](int from, int to) { return to > 0 && to < from && from <= kMostShrink * to; };
    if (picture.format() == QImage::Format_RGB32 && ShallowShrinkFits(picture.size(), size))
        return ShallowShrink(picture, size, simd);
    if (picture.format() == QImage::Format_RGB32 && within(picture.width(), size.width()) &&
        within(picture.height(), size.height()))
        return AreaAverage(picture, size, simd);
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace platform
