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
    static constexpr std::size_t kOverRead = 32;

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

// Room past a row's end in the line buffers, for the fixed-width stores of short runs.
constexpr std::size_t kSlack = 8;
// The block absolute runs of RLE8 are copied in.
constexpr std::size_t kBlock = 32;
static_assert(RleReader::kOverRead >= kBlock, "a block copy may read to the end of its last block");

// RLE4 rows are decoded into a line of pixels that stays in the cache, then
// go out whole, streamed as the row converter streams.
class PixelRowSink {
public:
    using Pixel = std::uint32_t;
    PixelRowSink(const BitmapLayout& L, const PixelBuffer& out)
        : L_(L), out_(out), w_(L.width), h_(L.height), background_(L.palette[0]),
          stream_(std::size_t(L.width) * std::size_t(L.height) * 4 >= kStreamedPictureBytes),
          line_(std::size_t(L.width) + kSlack) {}

    Pixel* Line() { return line_.data(); }
    void Run(Pixel* dst, int count, std::uint8_t value) const {
        const std::uint32_t a = L_.palette[value >> 4], b = L_.palette[value & 15];
        for (int i = 0; i < count; ++i) dst[i] = (i & 1) ? b : a;
    }
    static std::size_t AbsoluteBytes(int len) { return std::size_t(len + 1) / 2; }
    void Absolute(Pixel* dst, const std::uint8_t* p, int len) const {
        for (int i = 0; i < len; ++i) dst[i] = L_.palette[(p[i / 2] >> ((i & 1) ? 0 : 4)) & 15];
    }
    void Blank(int from, int to) {
        if (from < to) std::fill(line_.data() + from, line_.data() + to, background_);
    }
    // The line becomes row y of the picture (counted from the bottom).
    void Put(int y) { Copy(line_.data(), Row(y)); }
    // Rows that no code paints.
    void BlankRows(int from, int to) {
        if (from >= std::min(to, h_)) return;
        if (blankLine_.empty()) blankLine_.assign(std::size_t(w_), background_);
        for (int y = from; y < std::min(to, h_); ++y) Copy(blankLine_.data(), Row(y));
    }
    ~PixelRowSink() {
#ifdef LUMIVALE_RLE_X86
        if (stream_) _mm_sfence();  // streamed rows are seen by whoever takes the picture
#endif
    }

private:
    std::uint32_t* Row(int y) const {
        return reinterpret_cast<std::uint32_t*>(out_.bits + std::size_t(h_ - 1 - y) * out_.stride);
    }
    void Copy(const std::uint32_t* from, std::uint32_t* to) const {
        int x = 0;
#ifdef LUMIVALE_RLE_X86
        if (stream_) {
            for (; x < w_ && (reinterpret_cast<std::uintptr_t>(to + x) & 15) != 0; ++x) to[x] = from[x];
            for (; x + 4 <= w_; x += 4)
                _mm_stream_si128(reinterpret_cast<__m128i*>(to + x),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)));
        }
#endif
        std::memcpy(to + x, from + x, std::size_t(w_ - x) * 4);
    }

    const BitmapLayout& L_;
    const PixelBuffer& out_;
    int w_, h_;
    std::uint32_t background_;
    bool stream_;
    std::vector<std::uint32_t> line_;
    std::vector<std::uint32_t> blankLine_;
};

// RLE8 rows are decoded as palette indices, a byte a pixel, into a line that
// stays in the first-level cache, and each finished row goes through the
// palette's row converter: a run is a store or a fill of bytes, an absolute
// run a copy, and the colours are looked up in blocks. (Indices written
// straight into the picture's rows cost more: every row is a fresh stretch of
// memory that has to be read in before it is written.)
class IndexRowSink {
public:
    using Pixel = std::uint8_t;
    IndexRowSink(const BitmapLayout& L, const PixelBuffer& out)
        : out_(out), w_(L.width), h_(L.height), convert_(L), line_(std::size_t(L.width) + kBlock) {}

    Pixel* Line() { return line_.data(); }
    static void Run(Pixel* dst, int count, std::uint8_t value) {
        if (count <= int(kSlack)) {
            // Short runs are most of a screenshot: one store, whatever the count. The line
            // has room past its end, and what lies past the run is painted by the next
            // code or blanked as the row is left.
            const std::uint64_t eight = value * 0x0101010101010101u;
            std::memcpy(dst, &eight, kSlack);
        } else {
            std::memset(dst, value, std::size_t(count));
        }
    }
    static std::size_t AbsoluteBytes(int len) { return std::size_t(len); }
    static void Absolute(Pixel* dst, const std::uint8_t* p, int len) {
#ifdef LUMIVALE_RLE_X86
        // In whole blocks, past the run's end into what the next code or the
        // row's blank end paints: the line has a block of room past the row,
        // the reader as much past its data. A call to copy a run of a few
        // dozen bytes costs more than the copy (a tenth of a 1080p decode).
        for (int i = 0; i < len; i += int(kBlock)) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 16), b);
        }
#else
        std::memcpy(dst, p, std::size_t(len));
#endif
    }
    void Blank(int from, int to) {
        if (from < to) std::memset(line_.data() + from, 0, std::size_t(to - from));
    }
    void Put(int y) {
        convert_(line_.data(), reinterpret_cast<std::uint32_t*>(out_.bits + std::size_t(h_ - 1 - y) * out_.stride), w_);
    }
    void BlankRows(int from, int to) {
        if (from >= std::min(to, h_)) return;
        Blank(0, w_);
        for (int y = from; y < std::min(to, h_); ++y) Put(y);
    }

private:
    const PixelBuffer& out_;
    int w_, h_;
    RowConverter convert_;  // flushes its streamed rows when the sink goes
    std::vector<std::uint8_t> line_;
};

template <class Sink>
void DecodeCodes(RleReader& in, Sink& sink, int w, int h) {
    // Pixels that no code paints take colour 0. They are filled as the codes
    // leave them (an early end of line, a delta, the end of the picture), not
    // all at first: a whole-frame fill would cost as much as the decode.
    typename Sink::Pixel* const line = sink.Line();

    // The position never leaves 0..w and 0..h (h: just past the top row, where
    // a stream may end), so no count of codes can overflow it.
    int x = 0;
    int y = 0;  // rows counted from the bottom of the picture, as stored
    const auto span = [&](int count) {
        if (y >= h || count > w - x) throw EInvalidGraphic();
        return line + x;
    };
    const auto leaveRow = [&] {
        if (y >= h) return;
        sink.Blank(x, w);
        sink.Put(y);
    };

    for (;;) {
        // The stream must say where the picture ends; data that stops first is cut short.
        if (!in.Have(2)) throw EReadError();
        const int count = in.At()[0];
        const std::uint8_t value = in.At()[1];
        in.Skip(2);
        if (count > 0) {
            sink.Run(span(count), count, value);
            x += count;
            continue;
        }
        if (value == 0) {  // end of line
            if (y >= h) throw EInvalidGraphic();
            leaveRow();
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            leaveRow();
            sink.BlankRows(y + 1, h);
            return;
        } else if (value == 2) {  // delta
            if (!in.Have(2)) throw EReadError();
            const int dx = in.At()[0], dy = in.At()[1];
            in.Skip(2);
            if (dx > w - x || dy > h - y) throw EInvalidGraphic();
            if (dy == 0) {
                sink.Blank(x, x + dx);
            } else {
                leaveRow();
                sink.BlankRows(y + 1, y + dy);
                sink.Blank(0, x + dx);
            }
            x += dx;
            y += dy;
        } else {  // absolute run, padded to a whole word
            const int len = value;
            const std::size_t bytes = Sink::AbsoluteBytes(len);
            if (!in.Have(bytes)) throw EReadError();
            sink.Absolute(span(len), in.At(), len);
            x += len;
            in.Skip(bytes);
            if ((bytes & 1) != 0 && in.Have(1)) in.Skip(1);
        }
    }
}

}  // namespace

void DecodeRle(const RleSource& source, const BitmapLayout& L, const PixelBuffer& out) {
    RleReader in(source);
    if (L.encoding == Encoding::Rle4) {
        PixelRowSink sink(L, out);
        DecodeCodes(in, sink, L.width, L.height);
    } else {
        IndexRowSink sink(L, out);
        DecodeCodes(in, sink, L.width, L.height);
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
