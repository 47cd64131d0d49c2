#include "BitmapHeader.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "BitmapDecoder.h"
#include "BitmapErrors.h"

namespace bitmap {
namespace {

constexpr std::size_t kFileHeaderSize = 14;

struct Bytes {
    std::span<const std::uint8_t> d;
    std::uint16_t U16(std::size_t at) const { return std::uint16_t(d[at] | d[at + 1] << 8); }
    std::uint32_t U32(std::size_t at) const {
        return std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8 | std::uint32_t(d[at + 2]) << 16 |
               std::uint32_t(d[at + 3]) << 24;
    }
    std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
};

// The file's size decides what is missing; the head must hold what is read.
struct Extent {
    std::span<const std::uint8_t> head;
    std::size_t size;
};

void NeedBytes(const Extent& file, std::size_t count) {
    if (file.size < count || file.head.size() < count) throw EReadError();
}

bool KnownHeaderSize(std::uint32_t size) {
    switch (size) {
        case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124: return true;
        default: return false;
    }
}

ChannelMask Describe(std::uint32_t mask) {
    // A mask must be one run of set bits; anything else has no sensible meaning.
    if (mask == 0) throw EInvalidGraphic();
    const int shift = std::countr_zero(mask);
    const std::uint32_t run = mask >> shift;
    if ((run & (run + 1)) != 0) throw EInvalidGraphic();
    return {mask, shift, std::popcount(mask)};
}

std::array<ChannelMask, 3> CheckMasks(std::uint32_t r, std::uint32_t g, std::uint32_t b, int bitCount) {
    if ((r & g) || (r & b) || (g & b)) throw EInvalidGraphic();
    if (bitCount == 16 && ((r | g | b) >> 16) != 0) throw EInvalidGraphic();
    return {Describe(r), Describe(g), Describe(b)};
}

}  // namespace

BitmapLayout ReadLayout(std::span<const std::uint8_t> head, std::size_t fileSize) {
    const Extent file{head, fileSize};
    const Bytes in{head};
    NeedBytes(file, kFileHeaderSize);
    if (head[0] != 'B' || head[1] != 'M') throw EInvalidGraphic();
    // bfSize and the image size field are often wrong in the wild and say
    // nothing the real file size does not: they are not read.
    const std::uint32_t offBits = in.U32(10);

    NeedBytes(file, kFileHeaderSize + 4);
    const std::uint32_t headerSize = in.U32(kFileHeaderSize);
    if (!KnownHeaderSize(headerSize)) throw EInvalidGraphic();
    NeedBytes(file, kFileHeaderSize + headerSize);

    BitmapLayout L;
    const bool core = headerSize == 12;
    const bool os2v2 = headerSize == 16 || headerSize == 64;
    std::int64_t width, height;
    std::uint32_t planes, compression = 0, colorsUsed = 0;
    if (core) {
        // Both are unsigned in the OS/2 1.x header: no top-down pictures there.
        width = in.U16(18);
        height = in.U16(20);
        planes = in.U16(22);
        L.bitCount = in.U16(24);
    } else {
        width = in.I32(18);
        height = in.I32(22);
        planes = in.U16(26);
        L.bitCount = in.U16(28);
        if (headerSize >= 20) compression = in.U32(30);
        if (headerSize >= 36) colorsUsed = in.U32(46);
    }
    if (planes != 1) throw EInvalidGraphic();
    if (width <= 0 || height == 0 || height == INT_MIN) throw EInvalidGraphic();
    L.topDown = height < 0;
    L.width = static_cast<int>(width);
    L.height = static_cast<int>(height < 0 ? -height : height);

    switch (L.bitCount) {
        case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
        default: throw EInvalidGraphic();
    }

    std::size_t masksAfterHeader = 0;
    switch (compression) {
        case 0: L.encoding = Encoding::Rgb; break;
        case 1:
            if (L.bitCount != 8 || L.topDown) throw EInvalidGraphic();
            L.encoding = Encoding::Rle8;
            break;
        case 2:
            if (L.bitCount != 4 || L.topDown) throw EInvalidGraphic();
            L.encoding = Encoding::Rle4;
            break;
        case 3:
        case 6:
            // For OS/2 headers 3 means Huffman coding, which nobody writes.
            if (os2v2 || (L.bitCount != 16 && L.bitCount != 32)) throw EInvalidGraphic();
            L.encoding = Encoding::BitFields;
            if (headerSize == 40) masksAfterHeader = compression == 3 ? 12 : 16;
            break;
        default: throw EInvalidGraphic();  // embedded JPEG/PNG, RLE24, unknown
    }

    if (L.bitCount == 16) {
        L.masks = CheckMasks(0x7C00, 0x03E0, 0x001F, 16);
    } else if (L.bitCount == 32) {
        L.masks = CheckMasks(0xFF0000, 0x00FF00, 0x0000FF, 32);
    }
    if (L.encoding == Encoding::BitFields) {
        const std::size_t at = kFileHeaderSize + 40;
        NeedBytes(file, at + 12);
        L.masks = CheckMasks(in.U32(at), in.U32(at + 4), in.U32(at + 8), L.bitCount);
    }

    const std::size_t paletteStart = kFileHeaderSize + headerSize + masksAfterHeader;
    if (offBits != 0 && offBits < paletteStart) throw EInvalidGraphic();
    // Pixels said to start past the end: the file ends before its data.
    if (offBits > fileSize) throw EReadError();

    if (L.bitCount <= 8) {
        const std::uint32_t most = 1u << L.bitCount;
        if (colorsUsed > most) throw EInvalidGraphic();
        std::size_t entries = colorsUsed == 0 ? most : colorsUsed;
        const std::size_t entrySize = core ? 3 : 4;
        // Writers that trim the colour table say so only through bfOffBits.
        if (offBits != 0) entries = std::min(entries, (offBits - paletteStart) / entrySize);
        NeedBytes(file, paletteStart + entries * entrySize);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::size_t at = paletteStart + i * entrySize;
            L.palette[i] = 0xFF000000u | std::uint32_t(head[at + 2]) << 16 | std::uint32_t(head[at + 1]) << 8 |
                           head[at];
        }
        for (std::size_t i = entries; i < L.palette.size(); ++i) L.palette[i] = 0xFF000000u;
        L.paletteSize = static_cast<int>(entries);
        L.pixelOffset = offBits != 0 ? offBits : paletteStart + entries * entrySize;
    } else {
        L.pixelOffset = offBits != 0 ? offBits : paletteStart;
    }

    // Without bfOffBits the pixels follow the colour table, which may lie past the end.
    if (L.pixelOffset > fileSize) throw EReadError();
    if (std::int64_t(L.width) * L.height > kMaxPixels) throw EOutOfResources();
    L.rowBytes = (std::size_t(L.width) * std::size_t(L.bitCount) + 31) / 32 * 4;
    return L;
}

std::optional<PictureSize> PeekPictureSize(std::span<const std::uint8_t> head) {
    if (head.size() < kSizeHead || head[0] != 'B' || head[1] != 'M') return std::nullopt;
    const Bytes in{head};
    const std::uint32_t headerSize = in.U32(kFileHeaderSize);
    if (!KnownHeaderSize(headerSize)) return std::nullopt;
    std::int64_t width, height;
    if (headerSize == 12) {
        width = in.U16(18);
        height = in.U16(20);
    } else {
        width = in.I32(18);
        height = in.I32(22);
        if (height < 0) height = -height;  // a top-down picture; INT_MIN comes out positive in 64 bits
    }
    if (width <= 0 || height <= 0 || height > INT_MAX) return std::nullopt;
    return PictureSize{int(width), int(height)};
}

}  // namespace bitmap
