/*
 * Builds a bitmap file in memory from a BmpSpec and writes byte vectors to disk. MakeBmp works out
 * the offsets first, allocates the file zeroed at its final size, then fills in headers, masks,
 * colour table and rows. PutU16 and PutU32 store in place and never grow the vector, so the caller
 * must have sized it.
 */
#include "tools/bmpwriter/MakeBmp.h"

#include <cstdio>
#include <stdexcept>

namespace bmpwriter {

void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = std::uint8_t(v), out[at + 1] = std::uint8_t(v >> 8);
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    // Lowest byte first: 2835 (0x0B13) is stored as 13 0B 00 00.
    for (int i = 0; i < 4; ++i) out[at + i] = std::uint8_t(v >> (8 * i));
}

std::vector<std::uint8_t> MakeBmp(const BmpSpec& s) {
    const int w = s.width;
    const int h = s.height < 0 ? -s.height : s.height;
    const bool core = s.headerSize == 12;
    // The 12-byte header goes with three-byte palette entries and 16-bit dimensions; the others
    // have a fourth byte, which stays 0.
    const std::size_t entry = core ? 3 : 4;
    const std::size_t masks = (s.headerSize == 40 && s.compression == 3) ? 12 : 0;
    const std::size_t paletteAt = 14 + s.headerSize + masks;
    const std::size_t pixelsAt = paletteAt + s.palette.size() * entry;
    // Rows are padded to four bytes: 5 pixels of 24 bits need 15 bytes, and (120 + 31) / 32 * 4
    // gives 16.
    const std::size_t rowBytes = (std::size_t(w) * s.bitCount + 31) / 32 * 4;
    std::vector<std::uint8_t> out(pixelsAt + rowBytes * std::size_t(h), 0);

    out[0] = 'B', out[1] = 'M';
    PutU32(out, 2, std::uint32_t(out.size()));
    PutU32(out, 10, std::uint32_t(pixelsAt));
    PutU32(out, 14, s.headerSize);
    if (core) {
        PutU16(out, 18, std::uint16_t(w));
        PutU16(out, 20, std::uint16_t(h));
        PutU16(out, 22, 1);
        PutU16(out, 24, std::uint16_t(s.bitCount));
    } else {
        PutU32(out, 18, std::uint32_t(w));
        // The sign is kept here, as a negative height is what marks the rows as top-down.
        PutU32(out, 22, std::uint32_t(s.height));
        PutU16(out, 26, 1);
        PutU16(out, 28, std::uint16_t(s.bitCount));
        if (s.headerSize >= 40) {
            PutU32(out, 30, s.compression);
            PutU32(out, 34, std::uint32_t(rowBytes * h));
            PutU32(out, 38, 2835), PutU32(out, 42, 2835);
            PutU32(out, 46, std::uint32_t(s.palette.size()));
        }
        // Offset 54 is just past a 40-byte header but inside one of 52 bytes or more, so the same
        // writes serve both; only the first needs the 12 extra bytes counted in masks.
        if (s.compression == 3 && (s.headerSize == 40 || s.headerSize >= 52))
            for (int c = 0; c < 3; ++c) PutU32(out, 54 + 4 * c, s.masks[c]);
    }
    for (std::size_t i = 0; i < s.palette.size(); ++i) {
        const std::uint32_t c = s.palette[i];
        out[paletteAt + i * entry] = std::uint8_t(c);
        out[paletteAt + i * entry + 1] = std::uint8_t(c >> 8);
        out[paletteAt + i * entry + 2] = std::uint8_t(c >> 16);
    }
    for (int row = 0; row < h; ++row) {
        const int y = s.height < 0 ? row : h - 1 - row;  // y counts from the top of the picture
        std::uint8_t* p = out.data() + pixelsAt + std::size_t(row) * rowBytes;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = s.pixel(x, y);
            switch (s.bitCount) {
                // Below 8 bits the leftmost pixel takes the highest bits: at 2 bits, x = 1 shifts
                // by 4. The OR relies on the buffer starting as zeros.
                case 1: p[x / 8] |= std::uint8_t((v & 1) << (7 - x % 8)); break;
                case 2: p[x / 4] |= std::uint8_t((v & 3) << (6 - 2 * (x % 4))); break;
                case 4: p[x / 2] |= std::uint8_t((v & 15) << (x % 2 ? 0 : 4)); break;
                case 8: p[x] = std::uint8_t(v); break;
                case 16: p[2 * x] = std::uint8_t(v), p[2 * x + 1] = std::uint8_t(v >> 8); break;
                case 24: p[3 * x] = std::uint8_t(v), p[3 * x + 1] = std::uint8_t(v >> 8), p[3 * x + 2] = std::uint8_t(v >> 16); break;
                case 32:
                    for (int b = 0; b < 4; ++b) p[4 * x + b] = std::uint8_t(v >> (8 * b));
                    break;
                default: throw std::invalid_argument("bit count");
            }
        }
    }
    return out;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + path);
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write; it also
    // flushes, so its own failure counts.
    if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace bmpwriter
