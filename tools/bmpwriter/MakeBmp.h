#pragma once
// Writes bitmap files for tests, benchmarks and the demo folder, so that no
// test depends on checked-in pictures.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bmpwriter {

struct BmpSpec {
    int width = 4;
    int height = 4;             // negative: top-down
    int bitCount = 24;
    std::uint32_t headerSize = 40;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> palette;  // 0xRRGGBB; written as the colour table
    std::array<std::uint32_t, 3> masks{};  // written after a 40-byte header when compression is 3
    // 24/32 bits: 0xRRGGBB; 16 bits: the raw word; up to 8 bits: the index.
    std::function<std::uint32_t(int x, int y)> pixel = [](int x, int y) {
        return std::uint32_t((x * 37 + y * 11) & 0xFF) << 16 | std::uint32_t((x * 7) & 0xFF) << 8 |
               std::uint32_t((y * 13) & 0xFF);
    };
};

std::vector<std::uint8_t> MakeBmp(const BmpSpec& spec);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Little-endian helpers for hand-made headers.
void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v);
void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v);

}  // namespace bmpwriter
