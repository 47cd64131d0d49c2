#pragma once
// Reads and judges the headers of a BMP file: what the pixels look like and
// where they are. Knows nothing about decoding them.
#include <array>
#include <cstdint>
#include <optional>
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

// The picture's width and height as its headers give them, from the file's
// first kSizeHead bytes alone: for a description of the file, not for a
// decode, so nothing else is judged. Empty where the bytes are no bitmap's
// headers or give no size.
struct PictureSize {
    int width = 0;
    int height = 0;
};
inline constexpr std::size_t kSizeHead = 26;
std::optional<PictureSize> PeekPictureSize(std::span<const std::uint8_t> head);

}  // namespace bitmap
