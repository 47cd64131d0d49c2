#include "ShallowShrink.h"

#include "../work/Bands.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <new>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#define LUMIVALE_SHALLOW_X86 1
#endif

namespace platform {
namespace {

// A target pixel's weights are whole numbers of 1/2^14 that add up to one
// exactly; the vertical pass keeps its sums in 1/128 of a level, so that both
// passes fit signed 16-bit words and their products 32-bit sums.
constexpr int kWeightBits = 14;
constexpr int kRowShift = kWeightBits - 7;
constexpr int kColumnShift = kWeightBits + 7;
// A span of up to three source pixels touches at most four of them.
constexpr int kTaps = 4;

struct Taps {
    int first = 0;
    int count = 0;  // the source pixels the span touches
    std::int16_t weight[kTaps] = {};
    std::uint32_t pair[2] = {};  // weights 0 and 1, 2 and 3, as word pairs for the multiply-adds
};

// The weights of each of to target pixels over from source pixels. Positions
// are counted in 1/to of a source pixel, so that every overlap is a whole
// number; each weight is the rounded running share less the one before it,
// so that the shares add up to one and none is off by more than one unit.
std::vector<Taps> TapsOf(int from, int to) {
    std::vector<Taps> taps(static_cast<std::size_t>(to));
    for (int i = 0; i < to; ++i) {
        const std::int64_t begin = std::int64_t(i) * from, end = begin + from;
        Taps& t = taps[std::size_t(i)];
        t.first = int(begin / to);
        std::int64_t covered = 0;
        int before = 0;
        for (int k = 0; k < kTaps; ++k) {
            const std::int64_t low = (std::int64_t(t.first) + k) * to;
            const std::int64_t overlap = std::max<std::int64_t>(0, std::min(end, low + to) - std::max(begin, low));
            if (overlap > 0) t.count = k + 1;
            covered += overlap;
            const int upTo = int((covered * (std::int64_t(2) << kWeightBits) + from) / (2 * std::int64_t(from)));
            t.weight[k] = std::int16_t(upTo - before);
            before = upTo;
        }
        for (int k = 0; k < 2; ++k)
            t.pair[k] = std::uint32_t(std::uint16_t(t.weight[2 * k])) | std::uint32_t(std::uint16_t(t.weight[2 * k + 1])) << 16;
    }
    return taps;
}

// A target row's vertical pass: each channel byte of each source column,
// from byte from up to byte to, as the weighted sum of the rows it covers.
// rows[k] is source row t.first + k, for each k below t.count.
void RowsPlain(const std::uint8_t* const* rows, const Taps& t, std::int16_t* sums, int from, int to) {
    for (int i = from; i < to; ++i) {
        int sum = 1 << (kRowShift - 1);
        for (int k = 0; k < t.count; ++k) sum += t.weight[k] * rows[k][i];
        sums[i] = std::int16_t(sum >> kRowShift);
    }
}

// The horizontal pass of target pixels from up to to.
void ColumnsPlain(const std::int16_t* sums, const Taps* taps, int from, int to, std::uint32_t* target) {
    for (int ox = from; ox < to; ++ox) {
        const Taps& t = taps[ox];
        std::uint32_t pixel = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            int sum = 1 << (kColumnShift - 1);
            for (int k = 0; k < t.count; ++k) sum += t.weight[k] * sums[(t.first + k) * 4 + c];
            pixel |= std::uint32_t(std::min(sum >> kColumnShift, 255)) << (8 * c);
        }
        target[ox] = pixel;
    }
}

#ifdef LUMIVALE_SHALLOW_X86
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Sixteen channel bytes as sixteen words.
inline __attribute__((always_inline, target("avx2"))) __m256i Words(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Rows a and b interleaved word by word through one multiply-add; the
// unpacks work within each 128-bit lane, and the pack after puts the words
// back in their order.
inline __attribute__((always_inline, target("avx2"))) void AddPair(const std::uint8_t* a, const std::uint8_t* b,
                                                                   __m256i weights, __m256i& low, __m256i& high) {
    const __m256i x = Words(a), y = Words(b);
    low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(x, y), weights));
    high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(x, y), weights));
}

// The vertical pass sixteen bytes (four pixels) a step, two rows to a
// multiply-add; a span of three rows pairs its last with itself at no weight.
template <bool Four>
__attribute__((target("avx2"))) void RowsAvx2(const std::uint8_t* const* taken, const Taps& t, int bytes,
                                              std::int16_t* sums) {
    const std::uint8_t* rows[kTaps];
    for (int k = 0; k < kTaps; ++k) rows[k] = taken[std::min(k, t.count - 1)];
    const __m256i first = _mm256_set1_epi32(int(t.pair[0])), second = _mm256_set1_epi32(int(t.pair[1]));
    const __m256i round = _mm256_set1_epi32(1 << (kRowShift - 1));
    int i = 0;
    for (; i + 16 <= bytes; i += 16) {
        __m256i low = round, high = round;
        AddPair(rows[0] + i, rows[1] + i, first, low, high);
        if (Four) AddPair(rows[2] + i, rows[3] + i, second, low, high);
        const __m256i words = _mm256_packs_epi32(_mm256_srai_epi32(low, kRowShift), _mm256_srai_epi32(high, kRowShift));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i), words);
    }
    RowsPlain(taken, t, sums, i, bytes);
}

// One target pixel's four taps: its four source columns' words (every
// column is there, past the row's end too), channel by channel in pairs of
// taps, through one multiply-add: taps 0 and 1 in the low lane, 2 and 3 in
// the high one.
inline __attribute__((always_inline, target("avx2"))) __m256i Pixel(const std::int16_t* sums, const Taps& t) {
    const __m256i pairs = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,  //
                                           0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + std::size_t(t.first) * 4));
    const __m256i weights = _mm256_set_m128i(_mm_set1_epi32(int(t.pair[1])), _mm_set1_epi32(int(t.pair[0])));
    return _mm256_madd_epi16(_mm256_shuffle_epi8(words, pairs), weights);
}

// The lanes of two pixels added: pixel a's sums in the low lane, b's in the high one.
inline __attribute__((always_inline, target("avx2"))) __m256i Lanes(__m256i a, __m256i b) {
    const __m256i round = _mm256_set1_epi32(1 << (kColumnShift - 1));
    const __m256i sum = _mm256_add_epi32(_mm256_permute2x128_si256(a, b, 0x20), _mm256_permute2x128_si256(a, b, 0x31));
    return _mm256_srai_epi32(_mm256_add_epi32(sum, round), kColumnShift);
}

// The horizontal pass four target pixels a step.
__attribute__((target("avx2"))) void ColumnsAvx2(const std::int16_t* sums, const Taps* taps, int w, std::uint32_t* target) {
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int ox = 0;
    for (; ox + 4 <= w; ox += 4) {
        const __m256i ab = Lanes(Pixel(sums, taps[ox]), Pixel(sums, taps[ox + 1]));
        const __m256i cd = Lanes(Pixel(sums, taps[ox + 2]), Pixel(sums, taps[ox + 3]));
        // Words a c | b d, bytes a c a c | b d b d, then a b c d.
        const __m256i words = _mm256_packs_epi32(ab, cd);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + ox), _mm_or_si128(_mm256_castsi256_si128(bytes), opaque));
    }
    ColumnsPlain(sums, taps, ox, w, target);
}
#endif

// One target row from the source rows its taps cover (taken[k] is row
// t.first + k), through a row of sums with room past its end.
void TargetRow(const std::uint8_t* const* taken, const Taps& t, const std::vector<Taps>& columns, int W,
               std::int16_t* sums, std::uint32_t* target, bool vectors) {
#ifdef LUMIVALE_SHALLOW_X86
    if (vectors) {
        if (t.count > 2) {
            RowsAvx2<true>(taken, t, W * 4, sums);
        } else {
            RowsAvx2<false>(taken, t, W * 4, sums);
        }
        ColumnsAvx2(sums, columns.data(), int(columns.size()), target);
        return;
    }
#endif
    (void)vectors;
    RowsPlain(taken, t, sums, 0, W * 4);
    ColumnsPlain(sums, columns.data(), 0, int(columns.size()), target);
}

// A 24-bit row's pixels as 32-bit ones, the fourth byte opaque as a decoded
// picture's: the passes never read it into a channel, but a row looks as the
// decoder's would.
void WidenRowPlain(const std::uint8_t* from, std::uint8_t* to, int begin, int width) {
    for (int x = begin; x < width; ++x) {
        to[4 * x] = from[3 * x];
        to[4 * x + 1] = from[3 * x + 1];
        to[4 * x + 2] = from[3 * x + 2];
        to[4 * x + 3] = 0xFF;
    }
}

#ifdef LUMIVALE_SHALLOW_X86
// Four pixels a step, from sixteen bytes read of which twelve are theirs.
__attribute__((target("ssse3"))) void WidenRowSsse3(const std::uint8_t* from, std::uint8_t* to, int width) {
    const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; (x + 4) * 3 + 4 <= width * 3; x += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4 * x), _mm_or_si128(_mm_shuffle_epi8(bytes, order), opaque));
    }
    WidenRowPlain(from, to, x, width);
}
#endif

void WidenRow(const std::uint8_t* from, std::uint8_t* to, int width) {
#ifdef LUMIVALE_SHALLOW_X86
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) return WidenRowSsse3(from, to, width);
#endif
    WidenRowPlain(from, to, 0, width);
}

}  // namespace

bool ShallowShrinkFits(QSize from, QSize to) {
    const auto fits = [](int source, int target) { return target > 0 && target < source && source <= 3 * std::int64_t(target); };
    return fits(from.width(), to.width()) && fits(from.height(), to.height());
}

bool ShallowShrinkHasVectors() {
#ifdef LUMIVALE_SHALLOW_X86
    return HasAvx2();
#else
    return false;
#endif
}

QImage ShallowShrink(const QImage& picture, QSize size, bool simd) {
    if (picture.format() != QImage::Format_RGB32 || !ShallowShrinkFits(picture.size(), size)) return {};
    const int W = picture.width(), H = picture.height(), w = size.width(), h = size.height();
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull()) return out;
    const std::vector<Taps> columns = TapsOf(W, w), rows = TapsOf(H, h);
    const bool vectors = simd && ShallowShrinkHasVectors();
    // Target rows are independent: a big picture's go in bands of threads,
    // as its decode does; this costs some 0.4 ms a megabyte of picture on one
    // core, several times the decode's, so a 1080p screenshot is worth
    // several bands already. Each band's row of sums has room for a last
    // column's four taps, past the row's end at no weight.
    const int bands = work::BandsFor(std::size_t(W) * std::size_t(H) * 4, h, std::size_t(1) << 20);
    std::vector<std::vector<std::int16_t>> sums;
    try {
        sums.assign(std::size_t(bands), std::vector<std::int16_t>((std::size_t(W) + kTaps) * 4, 0));
    } catch (const std::bad_alloc&) {
        return {};
    }
    work::RunBands(bands, h, [&](int band, int from, int to) {
        std::int16_t* row = sums[std::size_t(band)].data();
        for (int oy = from; oy < to; ++oy) {
            const Taps& t = rows[std::size_t(oy)];
            const std::uint8_t* taken[kTaps] = {};
            for (int k = 0; k < t.count; ++k) taken[k] = picture.constScanLine(t.first + k);
            TargetRow(taken, t, columns, W, row, reinterpret_cast<std::uint32_t*>(out.scanLine(oy)), vectors);
        }
    });
    return out;
}

QImage ShallowShrinkOfRows(QSize picture, QSize size, int pixelBytes, const RowsFeed& feed, bool simd) {
    if (!ShallowShrinkFits(picture, size) || (pixelBytes != 3 && pixelBytes != 4)) return {};
    const int W = picture.width(), H = picture.height(), w = size.width(), h = size.height();
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull()) return out;
    const std::vector<Taps> columns = TapsOf(W, w), rows = TapsOf(H, h);
    const bool vectors = simd && ShallowShrinkHasVectors();
    const auto lastRow = [&rows](int oy) { return rows[std::size_t(oy)].first + rows[std::size_t(oy)].count - 1; };
    // As ShallowShrink's bands, each reading the source rows its target rows
    // cover (a row between two bands is read by both) and keeping the last
    // four as 32-bit pixels: a target row's taps are never farther back.
    const int bands = work::BandsFor(std::size_t(W) * std::size_t(H) * 4, h, std::size_t(1) << 20);
    work::RunBands(bands, h, [&](int, int from, int to) {
        if (from >= to) return;
        const std::size_t bytes = std::size_t(W) * 4;
        std::vector<std::int16_t> sums((std::size_t(W) + kTaps) * 4, 0);
        std::vector<std::uint8_t> ring(bytes * kTaps);
        const auto slot = [&](int y) { return ring.data() + std::size_t(y % kTaps) * bytes; };
        int oy = from;
        feed(rows[std::size_t(from)].first, lastRow(to - 1) + 1, [&](int y, const std::uint8_t* pixels) {
            if (oy >= to) return;
            if (pixelBytes == 4) {
                std::memcpy(slot(y), pixels, bytes);
            } else {
                WidenRow(pixels, slot(y), W);
            }
            for (; oy < to && lastRow(oy) <= y; ++oy) {
                const Taps& t = rows[std::size_t(oy)];
                const std::uint8_t* taken[kTaps] = {};
                for (int k = 0; k < t.count; ++k) taken[k] = slot(t.first + k);
                TargetRow(taken, t, columns, W, sums.data(), reinterpret_cast<std::uint32_t*>(out.scanLine(oy)), vectors);
            }
        });
    });
    return out;
}

}  // namespace platform
