#include "RleDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "BitmapErrors.h"

namespace bitmap {
namespace {

// A window onto the stream, refilled from the source as the decoder eats it.
// The longest code (an absolute run of 255 bytes and its escape) is far
// shorter than the window, so a code is always whole in it.
class RleReader {
public:
    explicit RleReader(const RleSource& source) : source_(source), buffer_(kWindow) {}

    // True when count bytes stand at the cursor; false when the data ends first.
    bool Have(std::size_t count) {
        if (end_ - pos_ >= count) return true;
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
        while (end_ < count && !done_) {
            const std::size_t got = source_(buffer_.data() + end_, buffer_.size() - end_);
            done_ = got == 0;
            end_ += got;
        }
        return end_ >= count;
    }
    const std::uint8_t* At() const { return buffer_.data() + pos_; }
    void Skip(std::size_t count) { pos_ += count; }

private:
    static constexpr std::size_t kWindow = std::size_t(64) << 10;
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

void DecodeRle(const RleSource& source, const BitmapLayout& L, const PixelBuffer& out) {
    const bool four = L.encoding == Encoding::Rle4;
    const int w = L.width;
    const int h = L.height;
    const std::uint32_t background = L.palette[0];
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(out.bits + std::size_t(y) * out.stride);
        std::fill(row, row + w, background);
    }

    // The position never leaves 0..w and 0..h (h: just past the top row, where
    // a stream may end), so no count of codes can overflow it.
    int x = 0;
    int y = 0;  // rows counted from the bottom of the picture, as stored
    const auto span = [&](int count) {
        if (y >= h || count > w - x) throw EInvalidGraphic();
        return reinterpret_cast<std::uint32_t*>(out.bits + std::size_t(h - 1 - y) * out.stride) + x;
    };

    RleReader in(source);
    for (;;) {
        // The stream must say where the picture ends; data that stops first is cut short.
        if (!in.Have(2)) throw EReadError();
        const int count = in.At()[0];
        const std::uint8_t value = in.At()[1];
        in.Skip(2);
        if (count > 0) {
            std::uint32_t* dst = span(count);
            if (four) {
                const std::uint32_t a = L.palette[value >> 4], b = L.palette[value & 15];
                for (int i = 0; i < count; ++i) dst[i] = (i & 1) ? b : a;
            } else {
                std::fill(dst, dst + count, L.palette[value]);
            }
            x += count;
            continue;
        }
        if (value == 0) {  // end of line
            if (y >= h) throw EInvalidGraphic();
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            return;
        } else if (value == 2) {  // delta
            if (!in.Have(2)) throw EReadError();
            const int dx = in.At()[0], dy = in.At()[1];
            in.Skip(2);
            if (dx > w - x || dy > h - y) throw EInvalidGraphic();
            x += dx;
            y += dy;
        } else {  // absolute run, padded to a whole word
            const int len = value;
            const std::size_t bytes = four ? std::size_t(len + 1) / 2 : std::size_t(len);
            if (!in.Have(bytes)) throw EReadError();
            std::uint32_t* dst = span(len);
            const std::uint8_t* p = in.At();
            for (int i = 0; i < len; ++i) {
                const std::uint8_t b = four ? std::uint8_t((p[i / 2] >> ((i & 1) ? 0 : 4)) & 15) : p[i];
                dst[i] = L.palette[b];
            }
            x += len;
            in.Skip(bytes);
            if ((bytes & 1) != 0 && in.Have(1)) in.Skip(1);
        }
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
