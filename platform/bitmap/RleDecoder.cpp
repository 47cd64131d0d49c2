#include "RleDecoder.h"

#include <algorithm>

#include "BitmapErrors.h"

namespace bitmap {

std::int64_t RlePixelAllowance(std::size_t dataBytes) {
    // A run code of two bytes can paint at most 255 pixels; deltas and an early
    // end can leave more untouched, so a generous floor covers small pictures.
    return std::int64_t{1} << 22 | std::int64_t(dataBytes) * 256;
}

void DecodeRle(std::span<const std::uint8_t> data, const BitmapLayout& L, const PixelBuffer& out) {
    const bool four = L.encoding == Encoding::Rle4;
    const int w = L.width;
    const int h = L.height;
    const std::uint32_t background = L.palette[0];
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(out.bits + std::size_t(y) * out.stride);
        std::fill(row, row + w, background);
    }

    int x = 0;
    int y = 0;  // rows counted from the bottom of the picture, as stored
    const auto rowAt = [&](int storedRow) {
        return reinterpret_cast<std::uint32_t*>(out.bits + std::size_t(h - 1 - storedRow) * out.stride);
    };
    const auto span = [&](int count) {
        if (y >= h || count > w - x) throw EInvalidGraphic();
        return rowAt(y) + x;
    };

    std::size_t p = 0;
    const std::size_t n = data.size();
    // A stream that stops without its end marker ends the picture there.
    while (p + 2 <= n) {
        const int count = data[p];
        const std::uint8_t value = data[p + 1];
        p += 2;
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
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            return;
        } else if (value == 2) {  // delta
            if (p + 2 > n) throw EReadError();
            x += data[p];
            y += data[p + 1];
            p += 2;
            if (x > w || y > h) throw EInvalidGraphic();
        } else {  // absolute run, padded to a whole word
            const int len = value;
            const std::size_t bytes = four ? std::size_t(len + 1) / 2 : std::size_t(len);
            if (p + bytes > n) throw EReadError();
            std::uint32_t* dst = span(len);
            for (int i = 0; i < len; ++i) {
                const std::uint8_t b = four ? std::uint8_t((data[p + i / 2] >> ((i & 1) ? 0 : 4)) & 15) : data[p + i];
                dst[i] = L.palette[b];
            }
            x += len;
            p += (bytes + 1) & ~std::size_t{1};
        }
    }
}

}  // namespace bitmap
