#include "RowConverter.h"

#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LUMIVALE_X86 1
#endif

namespace bitmap {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

void Bgr24Scalar(const std::uint8_t* s, std::uint32_t* d, int from, int n) {
    for (int x = from; x < n; ++x) {
        const std::uint8_t* p = s + 3 * x;
        d[x] = kOpaque | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
}

#ifdef LUMIVALE_X86
// Screenshots are 24-bit, so this loop is where loading spends its time.
// Each 16-byte load yields four pixels; the last load of a block reaches four
// bytes past it, so blocks stop early enough never to read beyond the row.
// Rows of pictures far larger than the caches go out with streaming stores,
// which skip reading the destination's old content into the cache first.
template <bool Stream>
__attribute__((target("ssse3"))) void Bgr24Ssse3(const std::uint8_t* s, std::uint32_t* d, int n) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(kOpaque));
    int x = 0;
    if (Stream) {
        // Streaming stores need 16-byte aligned targets.
        for (; x < n && (reinterpret_cast<std::uintptr_t>(d + x) & 15) != 0; ++x) Bgr24Scalar(s, d, x, x + 1);
    }
    const auto put = [](__m128i* q, __m128i v) {
        if constexpr (Stream) {
            _mm_stream_si128(q, v);
        } else {
            _mm_storeu_si128(q, v);
        }
    };
    for (; x + 18 <= n; x += 16) {
        const std::uint8_t* p = s + 3 * x;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 24));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 36));
        __m128i* q = reinterpret_cast<__m128i*>(d + x);
        put(q + 0, _mm_or_si128(_mm_shuffle_epi8(a, spread), alpha));
        put(q + 1, _mm_or_si128(_mm_shuffle_epi8(b, spread), alpha));
        put(q + 2, _mm_or_si128(_mm_shuffle_epi8(c, spread), alpha));
        put(q + 3, _mm_or_si128(_mm_shuffle_epi8(e, spread), alpha));
    }
    Bgr24Scalar(s, d, x, n);
}

// 32-bit rows only gain their opaque alpha; streamed out like the 24-bit ones.
void Opaque32Stream(const std::uint8_t* s, std::uint32_t* d, int n) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(kOpaque));
    int x = 0;
    for (; x < n && (reinterpret_cast<std::uintptr_t>(d + x) & 15) != 0; ++x) {
        std::uint32_t v;
        std::memcpy(&v, s + 4 * x, 4);
        d[x] = v | kOpaque;
    }
    for (; x + 4 <= n; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + x), _mm_or_si128(v, alpha));
    }
    for (; x < n; ++x) {
        std::uint32_t v;
        std::memcpy(&v, s + 4 * x, 4);
        d[x] = v | kOpaque;
    }
}

bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

void Bgr24(const std::uint8_t* s, std::uint32_t* d, int n, bool stream) {
#ifdef LUMIVALE_X86
    if (HasSsse3()) return stream ? Bgr24Ssse3<true>(s, d, n) : Bgr24Ssse3<false>(s, d, n);
#endif
    (void)stream;
    Bgr24Scalar(s, d, 0, n);
}

std::uint32_t LoadLe32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;  // little-endian hosts only; see the check in the build
}

}  // namespace

std::uint8_t ScaleChannel(std::uint32_t value, int bits) {
    if (bits == 8) return static_cast<std::uint8_t>(value);
    const std::uint64_t most = (std::uint64_t{1} << bits) - 1;
    // most is odd, so the quotient is never exactly halfway: plain rounding is exact.
    return static_cast<std::uint8_t>((std::uint64_t(value) * 255 * 2 + most) / (2 * most));
}

RowConverter::RowConverter(const BitmapLayout& layout) : layout_(layout) {
    constexpr std::size_t kBeyondCaches = std::size_t(4) << 20;
    stream_ = std::size_t(layout.width) * std::size_t(layout.height) * 4 >= kBeyondCaches;
    const auto& m = layout.masks;
    if (layout.bitCount == 32) {
        plain32_ = m[0].mask == 0xFF0000 && m[1].mask == 0xFF00 && m[2].mask == 0xFF;
        if (!plain32_) {
            for (int c = 0; c < 3; ++c) {
                if (m[c].bits > 16) continue;
                scale_[c].resize(std::size_t{1} << m[c].bits);
                for (std::uint32_t v = 0; v < scale_[c].size(); ++v) scale_[c][v] = ScaleChannel(v, m[c].bits);
            }
        }
    } else if (layout.bitCount == 16) {
        lookup16_.resize(65536);
        std::vector<std::uint8_t> scale[3];
        for (int c = 0; c < 3; ++c) {
            scale[c].resize(std::size_t{1} << m[c].bits);
            for (std::uint32_t v = 0; v < scale[c].size(); ++v) scale[c][v] = ScaleChannel(v, m[c].bits);
        }
        for (std::uint32_t v = 0; v < 65536; ++v) {
            const auto ch = [&](int c) { return std::uint32_t(scale[c][(v & m[c].mask) >> m[c].shift]); };
            lookup16_[v] = kOpaque | ch(0) << 16 | ch(1) << 8 | ch(2);
        }
    }
}

void RowConverter::Masked(const std::uint8_t* src, std::uint32_t* dst, int count) const {
    const auto& m = layout_.masks;
    for (int x = 0; x < count; ++x) {
        const std::uint32_t v = LoadLe32(src + 4 * x);
        std::uint32_t out = kOpaque;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t raw = (v & m[c].mask) >> m[c].shift;
            const std::uint32_t s = m[c].bits <= 16 ? scale_[c][raw] : ScaleChannel(raw, m[c].bits);
            out |= s << (16 - 8 * c);
        }
        dst[x] = out;
    }
}

void RowConverter::operator()(const std::uint8_t* src, std::uint32_t* dst, int count) const {
    const int w = count < 0 ? layout_.width : count;
    const auto& pal = layout_.palette;
    switch (layout_.bitCount) {
        case 1:
            for (int x = 0; x < w; ++x) dst[x] = pal[(src[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 2:
            for (int x = 0; x < w; ++x) dst[x] = pal[(src[x >> 2] >> (6 - 2 * (x & 3))) & 3];
            break;
        case 4:
            for (int x = 0; x < w; ++x) dst[x] = pal[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
            break;
        case 8:
            for (int x = 0; x < w; ++x) dst[x] = pal[src[x]];
            break;
        case 16:
            for (int x = 0; x < w; ++x) dst[x] = lookup16_[std::uint32_t(src[2 * x]) | std::uint32_t(src[2 * x + 1]) << 8];
            break;
        case 24:
            Bgr24(src, dst, w, stream_);
            break;
        case 32:
            if (plain32_) {
#ifdef LUMIVALE_X86
                if (stream_) {
                    Opaque32Stream(src, dst, w);
                    break;
                }
#endif
                for (int x = 0; x < w; ++x) dst[x] = LoadLe32(src + 4 * x) | kOpaque;
            } else {
                Masked(src, dst, w);
            }
            break;
    }
}

RowConverter::~RowConverter() { Flush(); }

void RowConverter::Flush() const {
#ifdef LUMIVALE_X86
    if (stream_) _mm_sfence();  // streaming stores are visible to later reads only after a fence
#endif
}

}  // namespace bitmap
