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

// Each source pixel's sums are stride floats apart: 4, or 3 for sums kept as
// a 24-bit row's bytes are, where the fourth float read is the next pixel's
// and goes, as the fourth channel always does, into nothing.
void TargetRowPlain(const float* sums, const ColumnSpan* columns, int w, double rowTotal, std::uint32_t* target,
                    std::size_t stride = 4) {
    for (int ox = 0; ox < w; ++ox) {
        const ColumnSpan& c = columns[ox];
        float acc[4];
        for (int k = 0; k < 4; ++k) acc[k] = c.firstShare * sums[std::size_t(c.first) * stride + std::size_t(k)];
        if (c.last != c.first)
            for (int k = 0; k < 4; ++k) acc[k] += c.lastShare * sums[std::size_t(c.last) * stride + std::size_t(k)];
        for (int x = c.first + 1; x < c.last; ++x)
            for (int k = 0; k < 4; ++k) acc[k] += sums[std::size_t(x) * stride + std::size_t(k)];
        const float scale = float(1.0 / (rowTotal * double(c.total)));
        std::uint32_t pixel = 0xFF000000u;
        for (int k = 0; k < 3; ++k)
            pixel |= std::uint32_t(std::clamp(std::lround(acc[k] * scale), 0L, 255L)) << (8 * k);
        target[ox] = pixel;
    }
}

#ifdef LUMIVALE_SCALE_X86
__attribute__((target("avx2"))) void TargetRowSse(const float* sums, const ColumnSpan* columns, int w,
                                                  double rowTotal, std::uint32_t* target, std::size_t stride = 4) {
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int ox = 0; ox < w; ++ox) {
        const ColumnSpan& c = columns[ox];
        __m128 acc = _mm_mul_ps(_mm_set1_ps(c.firstShare), _mm_loadu_ps(sums + std::size_t(c.first) * stride));
        if (c.last != c.first)
            acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(c.lastShare), _mm_loadu_ps(sums + std::size_t(c.last) * stride)));
        for (int x = c.first + 1; x < c.last; ++x) acc = _mm_add_ps(acc, _mm_loadu_ps(sums + std::size_t(x) * stride));
        const __m128i channels = _mm_cvtps_epi32(_mm_mul_ps(acc, _mm_set1_ps(float(1.0 / (rowTotal * double(c.total))))));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(channels, channels), _mm_setzero_si128());
        target[ox] = std::uint32_t(_mm_cvtsi128_si32(_mm_or_si128(bytes, opaque)));
    }
}
#endif


std::vector<ColumnSpan> ColumnSpans(int W, int w, double sx) {
    std::vector<ColumnSpan> columns(static_cast<std::size_t>(w));
    for (int ox = 0; ox < w; ++ox) {
        const Span s = SpanOf(ox, sx, W);
        const float firstShare = float(s.firstShare), lastShare = s.first == s.last ? 0.f : float(s.lastShare);
        columns[std::size_t(ox)] = {s.first, s.last, firstShare, lastShare,
                                    firstShare + lastShare + float(std::max(0, s.last - s.first - 1))};
    }
    return columns;
}

// A target row's source rows with the weights of the first and last of them
// (the last's none when it is the first) and the weights' total.
struct RowSpan {
    Span rows;
    int rowFirst = 0, rowLast = 0;
    double total = 0;
};

RowSpan RowSpanOf(int oy, double sy, int H) {
    RowSpan r;
    r.rows = SpanOf(oy, sy, H);
    r.rowFirst = int(std::lround(r.rows.firstShare * kUnit));
    r.rowLast = r.rows.first == r.rows.last ? 0 : int(std::lround(r.rows.lastShare * kUnit));
    r.total = double(r.rowFirst + r.rowLast) + double(std::max(0, r.rows.last - r.rows.first - 1)) * kUnit;
    return r;
}

// Rows that arrive one by one, summed as ColumnSumsPlain sums them: the rows
// wholly inside a target row as 16-bit words, the first and last times their
// weights in 32 bits, the two put together once the target row is whole, to
// the same whole numbers and so the same floats.
class RowSums {
public:
    RowSums(int width, int pixelBytes)
        : bytes_(std::size_t(width) * std::size_t(pixelBytes)), inner_(bytes_),
          edges_(bytes_), sums_(bytes_ + 1, 0.f) {}

    void AddInner(const std::uint8_t* row) {
#ifdef LUMIVALE_SCALE_X86
        if (HasAvx2()) return AddInnerAvx2(row);
#endif
        for (std::size_t i = 0; i < bytes_; ++i) inner_[i] = std::uint16_t(inner_[i] + row[i]);
    }
    void AddEdge(const std::uint8_t* row, int weight) {
#ifdef LUMIVALE_SCALE_X86
        if (HasAvx2()) return AddEdgeAvx2(row, weight);
#endif
        for (std::size_t i = 0; i < bytes_; ++i) edges_[i] += std::uint32_t(weight) * row[i];
    }
    // The whole row's sums, pixelBytes floats a pixel and one past the end,
    // and back to none.
    const float* Take() {
        std::size_t i = 0;
#ifdef LUMIVALE_SCALE_X86
        if (HasAvx2()) i = TakeAvx2();
#endif
        for (; i < bytes_; ++i) {
            sums_[i] = float(inner_[i] * std::uint32_t(kUnit) + edges_[i]);
            inner_[i] = 0;
            edges_[i] = 0;
        }
        return sums_.data();
    }

private:
#ifdef LUMIVALE_SCALE_X86
    __attribute__((target("avx2"))) void AddInnerAvx2(const std::uint8_t* row) {
        std::size_t i = 0;
        for (; i + 16 <= bytes_; i += 16) {
            auto* at = reinterpret_cast<__m256i*>(inner_.data() + i);
            _mm256_storeu_si256(at, _mm256_add_epi16(_mm256_loadu_si256(at), Words(row + i)));
        }
        for (; i < bytes_; ++i) inner_[i] = std::uint16_t(inner_[i] + row[i]);
    }
    // The bytes taken eight a step; returns where it stopped.
    __attribute__((target("avx2"))) std::size_t TakeAvx2() {
        std::size_t i = 0;
        for (; i + 8 <= bytes_; i += 8) {
            auto* inner = reinterpret_cast<__m128i*>(inner_.data() + i);
            auto* edges = reinterpret_cast<__m256i*>(edges_.data() + i);
            const __m256i whole = _mm256_add_epi32(_mm256_slli_epi32(_mm256_cvtepu16_epi32(_mm_loadu_si128(inner)), 14),
                                                   _mm256_loadu_si256(edges));
            _mm256_storeu_ps(sums_.data() + i, _mm256_cvtepi32_ps(whole));
            _mm_storeu_si128(inner, _mm_setzero_si128());
            _mm256_storeu_si256(edges, _mm256_setzero_si256());
        }
        return i;
    }
    __attribute__((target("avx2"))) void AddEdgeAvx2(const std::uint8_t* row, int weight) {
        const __m256i w = _mm256_set1_epi32(weight);
        std::size_t i = 0;
        for (; i + 8 <= bytes_; i += 8) {
            auto* at = reinterpret_cast<__m256i*>(edges_.data() + i);
            const __m256i bytes = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i)));
            _mm256_storeu_si256(at, _mm256_add_epi32(_mm256_loadu_si256(at), _mm256_mullo_epi32(bytes, w)));
        }
        for (; i < bytes_; ++i) edges_[i] += std::uint32_t(weight) * row[i];
    }
#endif

    std::size_t bytes_;
    std::vector<std::uint16_t> inner_;
    std::vector<std::uint32_t> edges_;
    std::vector<float> sums_;
};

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

    const std::vector<ColumnSpan> columns = ColumnSpans(W, w, sx);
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
            const RowSpan r = RowSpanOf(oy, sy, H);
            auto* target = reinterpret_cast<std::uint32_t*>(out.scanLine(oy));
#ifdef LUMIVALE_SCALE_X86
            if (simd && HasAvx2()) {
                ColumnSumsAvx2(in, r.rows, r.rowFirst, r.rowLast, sums.data());
                TargetRowSse(sums.data(), columns.data(), w, r.total, target);
                continue;
            }
#endif
            ColumnSumsPlain(in, r.rows, r.rowFirst, r.rowLast, sums.data());
            TargetRowPlain(sums.data(), columns.data(), w, r.total, target);
        }
    });
    return out;
}

bool AreaAverageTakes(QSize picture, QSize size) {
    const auto within = [](int from, int to) { return to > 0 && to < from && from <= kMostShrink * to; };
    return !ShallowShrinkFits(picture, size) && within(picture.width(), size.width()) &&
           within(picture.height(), size.height()) && picture.height() <= (kMostRows - 2) * size.height();
}

QImage AreaAverageOfRows(QSize picture, QSize size, int pixelBytes, const RowsFeed& feed, bool simd) {
    if (!AreaAverageTakes(picture, size) || (pixelBytes != 3 && pixelBytes != 4)) return {};
    const int W = picture.width(), H = picture.height(), w = size.width(), h = size.height();
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull()) return out;
    const double sx = double(W) / w, sy = double(H) / h;
    const std::vector<ColumnSpan> columns = ColumnSpans(W, w, sx);
#ifdef LUMIVALE_SCALE_X86
    const bool vectors = simd && HasAvx2();
#else
    const bool vectors = false;
#endif
    (void)simd;
    const auto stride = std::size_t(pixelBytes);
    // As AreaAverage's bands, each reading the source rows its target rows
    // cover (a row between two bands is read by both).
    const int bands = work::BandsFor(std::size_t(W) * std::size_t(H) * 4, h, std::size_t(1) << 20);
    work::RunBands(bands, h, [&](int, int from, int to) {
        if (from >= to) return;
        RowSums sums(W, pixelBytes);
        int oy = from;
        RowSpan r = RowSpanOf(oy, sy, H);
        const auto add = [&](int y, const std::uint8_t* row) {
            if (y == r.rows.first) {
                sums.AddEdge(row, r.rowFirst);
            } else if (y == r.rows.last) {
                sums.AddEdge(row, r.rowLast);
            } else {
                sums.AddInner(row);
            }
        };
        feed(r.rows.first, RowSpanOf(to - 1, sy, H).rows.last + 1, [&](int y, const std::uint8_t* row) {
            if (oy >= to) return;
            add(y, row);
            if (y < r.rows.last) return;
            const float* whole = sums.Take();
            auto* target = reinterpret_cast<std::uint32_t*>(out.scanLine(oy));
#ifdef LUMIVALE_SCALE_X86
            if (vectors) {
                TargetRowSse(whole, columns.data(), w, r.total, target, stride);
            } else {
                TargetRowPlain(whole, columns.data(), w, r.total, target, stride);
            }
#else
            TargetRowPlain(whole, columns.data(), w, r.total, target, stride);
#endif
            if (++oy >= to) return;
            r = RowSpanOf(oy, sy, H);
            // The row the two target rows share counts in both.
            if (r.rows.first == y) add(y, row);
        });
    });
    return out;
}

bool SmoothScaledOfRowsTakes(QSize picture, QSize size) {
    return ShallowShrinkFits(picture, size) || AreaAverageTakes(picture, size);
}

QImage SmoothScaledOfRows(QSize picture, QSize size, int pixelBytes, const RowsFeed& feed, bool simd) {
    if (ShallowShrinkFits(picture, size)) return ShallowShrinkOfRows(picture, size, pixelBytes, feed, simd);
    return AreaAverageOfRows(picture, size, pixelBytes, feed, simd);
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
