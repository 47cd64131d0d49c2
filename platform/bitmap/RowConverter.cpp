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

// Palette and 16-bit rows are table lookups. They land in a small buffer that
// stays in the first-level cache, which then goes out with streaming stores:
// what ordinary stores to the picture cost was reading the destination into
// the cache before writing it over, and assembling registers from single
// lookups costs more than the lookups.
template <typename Index>
void LookupStream(const Index& index, const std::uint32_t* table, std::uint32_t* d, int n) {
    int x = 0;
    for (; x < n && (reinterpret_cast<std::uintptr_t>(d + x) & 15) != 0; ++x) d[x] = table[index(x)];
    constexpr int kChunk = 64;
    alignas(64) std::uint32_t chunk[kChunk];
    for (; x + kChunk <= n; x += kChunk) {
        for (int i = 0; i < kChunk; ++i) chunk[i] = table[index(x + i)];
        for (int i = 0; i < kChunk; i += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(d + x + i),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(chunk + i)));
    }
    for (; x < n; ++x) d[x] = table[index(x)];
}

// The masked forms with every lane chosen: the plain ones start from an
// undefined register, which this compiler then warns of.
template <int Pick>
__attribute__((target("avx512f"))) __m512i LaneShuffle(__m512i a, __m512i b) {
    return _mm512_mask_shuffle_i32x4(a, __mmask16(0xFFFF), a, b, Pick);
}
__attribute__((target("avx512f,avx512bw"))) __m256i Narrow(__m512i words) {
    return _mm512_mask_cvtepi16_epi8(_mm256_setzero_si256(), __mmask32(0xFFFFFFFF), words);
}

// Byte permutes: AVX-512 with its byte and VBMI parts.
#define LUMIVALE_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// 64 bytes looked up in a 256-byte table held in four registers.
LUMIVALE_VBMI __m512i LookupBytes(const __m512i (&table)[4], __m512i idx) {
    const __mmask64 upper = _mm512_movepi8_mask(idx);  // entries 128..255
    const __m512i lower = _mm512_permutex2var_epi8(table[0], idx, table[1]);
    const __m512i higher = _mm512_permutex2var_epi8(table[2], idx, table[3]);
    return _mm512_mask_blend_epi8(upper, lower, higher);
}

// 64 pixels from their blue, green, red and alpha bytes, in their order.
template <bool Stream>
LUMIVALE_VBMI void PutPixels(const __m512i (&c)[4], std::uint32_t* d) {
    // Within each 128-bit lane: q0 holds pixels 0-3 of every lane's sixteen,
    // q1 4-7, q2 8-11, q3 12-15.
    const __m512i bgLo = _mm512_unpacklo_epi8(c[0], c[1]), bgHi = _mm512_unpackhi_epi8(c[0], c[1]);
    const __m512i raLo = _mm512_unpacklo_epi8(c[2], c[3]), raHi = _mm512_unpackhi_epi8(c[2], c[3]);
    const __m512i q0 = _mm512_unpacklo_epi16(bgLo, raLo), q1 = _mm512_unpackhi_epi16(bgLo, raLo);
    const __m512i q2 = _mm512_unpacklo_epi16(bgHi, raHi), q3 = _mm512_unpackhi_epi16(bgHi, raHi);
    // Lanes transposed, so the pixels go out in their order.
    const __m512i t0 = LaneShuffle<0x44>(q0, q1), t1 = LaneShuffle<0x44>(q2, q3);
    const __m512i t2 = LaneShuffle<0xEE>(q0, q1), t3 = LaneShuffle<0xEE>(q2, q3);
    const __m512i out[4] = {LaneShuffle<0x88>(t0, t1), LaneShuffle<0xDD>(t0, t1), LaneShuffle<0x88>(t2, t3),
                            LaneShuffle<0xDD>(t2, t3)};
    for (int k = 0; k < 4; ++k) {
        if constexpr (Stream) {
            _mm512_stream_si512(reinterpret_cast<__m512i*>(d + 16 * k), out[k]);
        } else {
            _mm512_storeu_si512(d + 16 * k, out[k]);
        }
    }
}

LUMIVALE_VBMI void LoadPlanes(const std::uint8_t* planes, __m512i (&t)[4][4]) {
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) t[c][k] = _mm512_load_si512(planes + 256 * c + 64 * k);
}

// A palette as four planes of 256 bytes (blue, green, red, alpha of every
// entry), which byte permutes read 64 pixels at a time: a lookup per pixel
// costs more than the memory traffic it feeds.
template <bool Stream>
LUMIVALE_VBMI void Palette8Vbmi(const std::uint8_t* s, const std::uint32_t* pal, const std::uint8_t* planes,
                                std::uint32_t* d, int n) {
    int x = 0;
    if (Stream) {
        for (; x < n && (reinterpret_cast<std::uintptr_t>(d + x) & 63) != 0; ++x) d[x] = pal[s[x]];
    }
    __m512i t[4][4];
    LoadPlanes(planes, t);
    for (; x + 64 <= n; x += 64) {
        const __m512i idx = _mm512_loadu_si512(s + x);
        const __m512i c[4] = {LookupBytes(t[0], idx), LookupBytes(t[1], idx), LookupBytes(t[2], idx),
                              LookupBytes(t[3], idx)};
        PutPixels<Stream>(c, d + x);
    }
    for (; x < n; ++x) d[x] = pal[s[x]];
}

// 16-bit words whose channels have at most 8 bits each: every channel cut out
// of 64 words and scaled through a byte plane of its own (the fourth plane is
// the opaque alpha).
template <bool Stream>
LUMIVALE_VBMI void Words16Vbmi(const std::uint8_t* s, const std::uint32_t* lookup, const std::uint8_t* planes,
                               const std::array<ChannelMask, 3>& m, std::uint32_t* d, int n) {
    const auto word = [s](int x) { return std::uint32_t(s[2 * x]) | std::uint32_t(s[2 * x + 1]) << 8; };
    int x = 0;
    if (Stream) {
        for (; x < n && (reinterpret_cast<std::uintptr_t>(d + x) & 63) != 0; ++x) d[x] = lookup[word(x)];
    }
    __m512i t[4][4];
    LoadPlanes(planes, t);
    for (; x + 64 <= n; x += 64) {
        const __m512i v0 = _mm512_loadu_si512(s + 2 * x), v1 = _mm512_loadu_si512(s + 2 * x + 64);
        __m512i c[4];
        for (int ch = 0; ch < 3; ++ch) {
            const __m512i mask = _mm512_set1_epi16(static_cast<short>(m[2 - ch].mask));
            const __m512i shift = _mm512_set1_epi16(static_cast<short>(m[2 - ch].shift));
            const __m256i lo = Narrow(_mm512_srlv_epi16(_mm512_and_si512(v0, mask), shift));
            const __m256i hi = Narrow(_mm512_srlv_epi16(_mm512_and_si512(v1, mask), shift));
            c[ch] = LookupBytes(t[ch], _mm512_mask_inserti64x4(_mm512_castsi256_si512(lo), __mmask8(0xFF),
                                                               _mm512_castsi256_si512(lo), hi, 1));
        }
        c[3] = _mm512_set1_epi8(-1);
        PutPixels<Stream>(c, d + x);
    }
    for (; x < n; ++x) d[x] = lookup[word(x)];
}

bool HasVbmi() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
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

// A row of table lookups, streamed out where the picture is beyond the caches.
template <typename Index>
void LookupRow(const Index& index, const std::uint32_t* table, std::uint32_t* d, int n, bool stream) {
#ifdef LUMIVALE_X86
    if (stream) return LookupStream(index, table, d, n);
#endif
    (void)stream;
    for (int x = 0; x < n; ++x) d[x] = table[index(x)];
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

RowConverter::RowConverter(const BitmapLayout& layout, bool vectors, bool streamed) : layout_(layout) {
    stream_ = streamed && std::size_t(layout.width) * std::size_t(layout.height) * 4 >= kStreamedPictureBytes;
    const auto& m = layout.masks;
#ifdef LUMIVALE_X86
    if (vectors && layout.bitCount == 8 && HasVbmi()) {
        planes_.assign(4 * 256 + 64, 0);
        std::uint8_t* planes = Planes();
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 4; ++c) planes[256 * c + i] = std::uint8_t(layout.palette[std::size_t(i)] >> (8 * c));
    }
#endif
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
#ifdef LUMIVALE_X86
        // Each channel's byte plane read off the table above, so both agree.
        if (vectors && HasVbmi() && m[0].bits <= 8 && m[1].bits <= 8 && m[2].bits <= 8) {
            planes_.assign(4 * 256 + 64, 0);
            std::uint8_t* planes = Planes();
            for (int c = 0; c < 3; ++c) {
                const ChannelMask& channel = m[std::size_t(2 - c)];
                for (std::uint32_t v = 0; v < (1u << channel.bits); ++v)
                    planes[256 * c + v] = std::uint8_t(lookup16_[(v << channel.shift) & 0xFFFF] >> (8 * c));
            }
        }
#endif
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
#ifdef LUMIVALE_X86
            if (!planes_.empty()) {
                (stream_ ? Palette8Vbmi<true> : Palette8Vbmi<false>)(src, pal.data(), Planes(), dst, w);
                break;
            }
#endif
            LookupRow([src](int x) { return src[x]; }, pal.data(), dst, w, stream_);
            break;
        case 16:
#ifdef LUMIVALE_X86
            if (!planes_.empty()) {
                (stream_ ? Words16Vbmi<true> : Words16Vbmi<false>)(src, lookup16_.data(), Planes(), layout_.masks, dst, w);
                break;
            }
#endif
            LookupRow([src](int x) { return std::uint32_t(src[2 * x]) | std::uint32_t(src[2 * x + 1]) << 8; },
                      lookup16_.data(), dst, w, stream_);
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
