#include "RleDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "BitmapErrors.h"
#include "RowConverter.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#define LUMIVALE_RLE_X86 1
#endif

namespace bitmap {
namespace {

// A window onto the stream, refilled from the source as the decoder eats it.
// The longest code (an absolute run of 255 bytes and its escape) is far
// shorter than the window, so a code is always whole in it.
class RleReader {
public:
    explicit RleReader(const RleSource& source) : source_(source), buffer_(kWindow + kOverRead) {}
    // Bytes past the data that may be read, never used: copies go in blocks.
    static constexpr std::size_t kOverRead = 64;

    // True when count bytes stand at the cursor; false when the data ends first.
    bool Have(std::size_t count) {
        if (end_ - pos_ >= count) return true;
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
        while (end_ < count && !done_) {
            const std::size_t got = source_(buffer_.data() + end_, kWindow - end_);
            done_ = got == 0;
            end_ += got;
        }
        return end_ >= count;
    }
    const std::uint8_t* At() const { return buffer_.data() + pos_; }
    std::size_t Available() const { return end_ - pos_; }
    void Skip(std::size_t count) { pos_ += count; }

private:
    static constexpr std::size_t kWindow = std::size_t(256) << 10;  // a slice, as the other decodes read
    const RleSource& source_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool done_ = false;
};

}  // namespace

std::int64_t RlePixelAllowance(std::size_t dataBytes) {
    // A run code of two bytes can paint at most 255 pixels; deltas and an early
    // end can leave more untouched, so a generous floor covers small pictures.
    return std::int64_t{1} << 22 | std::int64_t(dataBytes) * 256;
}

namespace {

// A code paints up to this many pixels in one go, whatever its count: one
// block of stores for a run and one for an absolute run, chosen without a
// branch, as the two come mixed in no order a processor could guess.
constexpr int kBlock = 32;
// Room past a row's end in the line, for the whole blocks a code's stores take.
constexpr std::size_t kSlack = 2 * kBlock;
static_assert(RleReader::kOverRead >= 2 + kBlock, "a code's block may be read past the end of the data");

// How the two encodings spell their pixels; both decode into a line of
// palette indices, a byte a pixel.
struct Rle8 {
    // An absolute run of 255 bytes and its pad.
    static constexpr std::size_t kLongestCode = 2 + 256;
    static std::size_t AbsoluteBytes(int len) { return std::size_t(len); }
    // The bytes of a run's pattern: its one colour.
    static std::uint16_t RunPattern(std::uint8_t value) { return std::uint16_t(value * 0x0101); }
    // The absolute run's pixels from i on, a block of them, from its data at p.
    static const std::uint8_t* BlockAt(const std::uint8_t* p, int i) { return p + i; }
};
struct Rle4 {
    static constexpr std::size_t kLongestCode = 2 + 128;
    static std::size_t AbsoluteBytes(int len) { return std::size_t(len + 1) / 2; }
    // Two colours in turn, the high nibble first.
    static std::uint16_t RunPattern(std::uint8_t value) { return std::uint16_t((value >> 4) | (value & 15) << 8); }
    static const std::uint8_t* BlockAt(const std::uint8_t* p, int i) { return p + i / 2; }
};

#ifdef LUMIVALE_RLE_X86
struct Block {
    __m128i lo, hi;
};
inline Block PatternBlock(std::uint16_t pattern) {
    const __m128i v = _mm_set1_epi16(static_cast<short>(pattern));
    return {v, v};
}
inline Block DataBlock(Rle8, const std::uint8_t* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16))};
}
// 16 bytes of nibbles, the high one first, as 32 bytes.
inline Block DataBlock(Rle4, const std::uint8_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i low = _mm_set1_epi8(15);
    const __m128i hi = _mm_and_si128(_mm_srli_epi16(v, 4), low), lo = _mm_and_si128(v, low);
    return {_mm_unpacklo_epi8(hi, lo), _mm_unpackhi_epi8(hi, lo)};
}
inline Block Select(bool first, const Block& a, const Block& b) {
    const __m128i m = _mm_set1_epi8(static_cast<char>(-int(first)));
    return {_mm_or_si128(_mm_and_si128(m, a.lo), _mm_andnot_si128(m, b.lo)),
            _mm_or_si128(_mm_and_si128(m, a.hi), _mm_andnot_si128(m, b.hi))};
}
inline void Store(std::uint8_t* dst, const Block& b) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), b.lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), b.hi);
}
#else
struct Block {
    std::uint8_t b[kBlock];
};
inline Block PatternBlock(std::uint16_t pattern) {
    Block out;
    for (int i = 0; i < kBlock; ++i) out.b[i] = std::uint8_t(pattern >> (8 * (i & 1)));
    return out;
}
inline Block DataBlock(Rle8, const std::uint8_t* p) {
    Block out;
    std::memcpy(out.b, p, kBlock);
    return out;
}
inline Block DataBlock(Rle4, const std::uint8_t* p) {
    Block out;
    for (int i = 0; i < kBlock; ++i) out.b[i] = (p[i / 2] >> ((i & 1) ? 0 : 4)) & 15;
    return out;
}
inline Block Select(bool first, const Block& a, const Block& b) { return first ? a : b; }
inline void Store(std::uint8_t* dst, const Block& b) { std::memcpy(dst, b.b, kBlock); }
#endif

// Rows are decoded as palette indices into a line that stays in the
// first-level cache, and each finished row goes through the palette's row
// converter, which looks the colours up in blocks. (Indices written straight
// into the picture's rows cost more: every row is a fresh stretch of memory
// that has to be read in before it is written.)
class IndexRows {
public:
    IndexRows(const BitmapLayout& L, const PixelBuffer& out)
        : out_(out), w_(L.width), h_(L.height), layout_(AsIndices(L)), convert_(layout_),
          line_(std::size_t(L.width) + kSlack) {}

    std::uint8_t* Line() { return line_.data(); }
    // Pixels that no code paints take colour 0.
    void Blank(int from, int to) {
        if (from < to) std::memset(line_.data() + from, 0, std::size_t(to - from));
    }
    // The line, from x on blank, becomes row y of the picture (counted from the bottom).
    void Leave(int x, int y) {
        if (y >= h_) return;
        Blank(x, w_);
        Put(y);
    }
    void BlankRows(int from, int to) {
        if (from >= std::min(to, h_)) return;
        Blank(0, w_);
        for (int y = from; y < std::min(to, h_); ++y) Put(y);
    }

private:
    // RLE4's nibbles come out of the line as bytes, through the same palette.
    static BitmapLayout AsIndices(const BitmapLayout& L) {
        BitmapLayout indices = L;
        indices.bitCount = 8;
        return indices;
    }
    void Put(int y) {
        convert_(line_.data(), reinterpret_cast<std::uint32_t*>(out_.bits + std::size_t(h_ - 1 - y) * out_.stride), w_);
    }

    const PixelBuffer& out_;
    int w_, h_;
    BitmapLayout layout_;
    RowConverter convert_;  // flushes its streamed rows when the rows go
    std::vector<std::uint8_t> line_;
};

template <class Format>
void DecodeCodes(RleReader& in, IndexRows& rows, int w, int h) {
    // Pixels that no code paints are filled as the codes leave them (an early
    // end of line, a delta, the end of the picture), not all at first: a
    // whole-frame fill would cost as much as the decode.
    std::uint8_t* const line = rows.Line();

    // The position never leaves 0..w and 0..h (h: just past the top row, where
    // a stream may end), so no count of codes can overflow it. Codes may paint
    // up to limit: the row's end, or nothing once past the top row.
    int x = 0;
    int y = 0;  // rows counted from the bottom of the picture, as stored
    int limit = h > 0 ? w : 0;

    // One code at p, of which avail bytes stand in the window when checked
    // (unchecked: the longest code does); advances p past it, false at the
    // end of the picture.
    const auto code = [&](auto checked, const std::uint8_t*& p, std::size_t avail) -> bool {
        const auto need = [&](std::size_t bytes) {
            if (checked && bytes > avail) throw EReadError();
        };
        need(2);
        const int count = p[0];
        const std::uint8_t value = p[1];
        if (count == 0 && value < 3) {
            if (value == 0) {  // end of line
                if (y >= h) throw EInvalidGraphic();
                rows.Leave(x, y);
                x = 0;
                limit = ++y < h ? w : 0;
                p += 2;
                return true;
            }
            if (value == 1) {  // end of picture
                rows.Leave(x, y);
                rows.BlankRows(y + 1, h);
                p += 2;
                return false;
            }
            need(4);  // delta
            const int dx = p[2], dy = p[3];
            if (dx > w - x || dy > h - y) throw EInvalidGraphic();
            if (dy == 0) {
                rows.Blank(x, x + dx);
            } else {
                rows.Leave(x, y);
                rows.BlankRows(y + 1, y + dy);
                rows.Blank(0, x + dx);
            }
            x += dx;
            y += dy;
            limit = y < h ? w : 0;
            p += 4;
            return true;
        }
        // A run or an absolute run, padded to a whole word.
        const bool run = count != 0;
        const int n = run ? count : value;
        const std::size_t bytes = Format::AbsoluteBytes(value);
        if (!run) need(2 + bytes);
        if (n > limit - x) throw EInvalidGraphic();
        const std::uint8_t* const data = p + 2;
        const Block pattern = PatternBlock(Format::RunPattern(value));
        Store(line + x, Select(run, pattern, DataBlock(Format{}, data)));
        for (int i = kBlock; i < n; i += kBlock)
            Store(line + x + i, run ? pattern : DataBlock(Format{}, Format::BlockAt(data, i)));
        x += n;
        // A pad the data ends before is no loss. Masked, not chosen by a branch.
        const std::size_t padded = bytes + (bytes & 1);
        const std::size_t skip = checked && padded > avail - 2 ? bytes : padded;
        p += 2 + (skip & (std::size_t(0) - std::size_t(!run)));
        return true;
    };

    for (;;) {
        if (!in.Have(Format::kLongestCode)) {
            // The data's last codes, each checked against what is left; it
            // must say where the picture ends, data that stops first is cut short.
            const std::uint8_t* p = in.At();
            const std::size_t avail = in.Available();
            if (avail == 0) throw EReadError();
            const bool more = code(std::true_type{}, p, avail);
            in.Skip(std::size_t(p - in.At()));
            if (!more) return;
            continue;
        }
        const std::uint8_t* p = in.At();
        const std::uint8_t* const last = p + (in.Available() - Format::kLongestCode);
        bool more = true;
        while (more && p <= last) more = code(std::false_type{}, p, 0);
        in.Skip(std::size_t(p - in.At()));
        if (!more) return;
    }
}

}  // namespace

void DecodeRle(const RleSource& source, const BitmapLayout& L, const PixelBuffer& out) {
    RleReader in(source);
    IndexRows rows(L, out);
    if (L.encoding == Encoding::Rle4) {
        DecodeCodes<Rle4>(in, rows, L.width, L.height);
    } else {
        DecodeCodes<Rle8>(in, rows, L.width, L.height);
    }
}

void DecodeRle(std::span<const std::uint8_t> data, const BitmapLayout& L, const PixelBuffer& out) {
    std::size_t at = 0;
    DecodeRle(
        [&](std::uint8_t* into, std::size_t room) {
            const std::size_t n = std::min(room, data.size() - at);
            if (n != 0) std::memcpy(into, data.data() + at, n);
            at += n;
            return n;
        },
        L, out);
}

}  // namespace bitmap
