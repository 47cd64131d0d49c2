#pragma once
// Reads and judges the headers of a BMP file: what the pixels look like and
// where they are. Knows nothing about decoding them.
#include <array>
#include <cstdint>
#include <span>

namespace bitmap {

enum class Encoding { Rgb, Rle8, Rle4, BitFields };

struct ChannelMask {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

struct BitmapLayout {
    int width = 0;
    int height = 0;            // always positive here
    bool topDown = false;
    int bitCount = 0;
    Encoding encoding = Encoding::Rgb;
    std::array<ChannelMask, 3> masks{};  // red, green, blue; for 16 and 32 bits
    std::array<std::uint32_t, 256> palette{};  // 0xFFRRGGBB, unused entries black
    int paletteSize = 0;
    std::size_t pixelOffset = 0;
    std::size_t rowBytes = 0;  // with padding to 4 bytes
};

// Throws EReadError, EInvalidGraphic or EOutOfResources. head holds the
// file's first bytes (at least its headers and colour table, when the file
// has them) and fileSize is the whole file's size. The file is not empty (an
// empty file is handled by the caller).
BitmapLayout ReadLayout(std::span<const std::uint8_t> head, std::size_t fileSize);
inline BitmapLayout ReadLayout(std::span<const std::uint8_t> file) { return ReadLayout(file, file.size()); }

// How many leading bytes ReadLayout can ever need.
inline constexpr std::size_t kLongestHead = 14 + 124 + 16 + 256 * 4;

}  // namespace bitmap
