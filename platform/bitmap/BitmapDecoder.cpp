/*
 * Decodes a bitmap held in memory, in steps the file reader shares. The order matters: the layout
 * is read, the data checked against it, and only then is the output allocated and filled, so a
 * header claiming more than its data can back costs no picture memory. Run-length data goes to its
 * own decoder, the rest through ConvertRows.
 */
#include "BitmapDecoder.h"

#include <bit>
#include <new>

#include "BitmapErrors.h"
#include "BitmapHeader.h"
#include "DecodeSteps.h"
#include "RleDecoder.h"
#include "RowConverter.h"

static_assert(std::endian::native == std::endian::little, "the row converters read little-endian words");

namespace bitmap {

bool IsRle(const BitmapLayout& L) { return L.encoding == Encoding::Rle4 || L.encoding == Encoding::Rle8; }

void CheckPixelData(const BitmapLayout& L, std::size_t dataBytes) {
    if (IsRle(L)) {
        // Run-length rows have no fixed size, so the pixel count is held to an allowance for the
        // bytes present; 64 bits keep the product from overflowing.
        if (std::int64_t(L.width) * L.height > RlePixelAllowance(dataBytes)) throw EOutOfResources();
    } else if (dataBytes < NeededBytes(L)) {
        throw EReadError();
    }
}

PixelBuffer Allocate(const BitmapLayout& L, const Allocator& allocate) {
    const PixelBuffer out = allocate(L.width, L.height);
    if (out.bits == nullptr) throw EOutOfResources();
    return out;
}

void ConvertRows(const RowConverter& convert, const BitmapLayout& L, const PixelBuffer& out, int first, int count,
                 const std::uint8_t* rows) {
    for (int r = first; r < first + count; ++r) {
        // Bottom-up files store the last row first: with height 3, file row 0 goes to output row
        // 2.
        const int target = L.topDown ? r : L.height - 1 - r;
        // rows points at row first, not row 0, so a caller may pass just a slice.
        convert(rows + std::size_t(r - first) * L.rowBytes,
                reinterpret_cast<std::uint32_t*>(out.bits + std::size_t(target) * out.stride));
    }
}

std::size_t NeededBytes(const BitmapLayout& L) {
    // The last row may lack its padding; every other byte must be there.
    const std::size_t lastRow = (std::size_t(L.width) * L.bitCount + 7) / 8;
    // Three 24-bit pixels take 9 bytes, padded to 12, so two rows need 12 + 9 = 21.
    return L.rowBytes * std::size_t(L.height - 1) + lastRow;
}

Size DecodeBitmap(std::span<const std::uint8_t> file, const Allocator& allocate) {
    if (file.empty()) return {};
    try {
        const BitmapLayout L = ReadLayout(file);
        const std::span<const std::uint8_t> data = file.subspan(L.pixelOffset);
        CheckPixelData(L, data.size());
        const PixelBuffer out = Allocate(L, allocate);
        if (IsRle(L)) {
            DecodeRle(data, L, out);
        } else {
            ConvertRows(RowConverter(L), L, out, 0, L.height, data.data());
        }
        return {L.width, L.height};
    } catch (const std::bad_alloc&) {
        // The user reads the loader's words, never the library's.
        throw EOutOfResources();
    }
}

Bitmap DecodeBitmap(std::span<const std::uint8_t> file) {
    Bitmap result;
    const Size size = DecodeBitmap(file, [&](int w, int h) {
        try {
            result.pixels.resize(std::size_t(w) * std::size_t(h));
        } catch (const std::bad_alloc&) {
            // The null buffer makes Allocate throw EOutOfResources.
            return PixelBuffer{};
        }
        return PixelBuffer{reinterpret_cast<std::uint8_t*>(result.pixels.data()), std::size_t(w) * 4};
    });
    result.width = size.width;
    result.height = size.height;
    return result;
}

}  // namespace bitmap
