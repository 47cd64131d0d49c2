#pragma once
// Bitmap files of noise in every channel, the fourth byte of a 32-bit pixel
// too: what a filter gets wrong shows at once in noise, and a fourth byte
// that leaked into a shrink's sums would change them.
#include <array>
#include <cstdint>
#include <vector>

#include "tools/bmpwriter/MakeBmp.h"
#include "tools/bmpwriter/RleWriter.h"

namespace testsupport {

inline std::uint32_t Noise(int x, int y) {
    std::uint32_t v = std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 40503u;
    v ^= v >> 13;
    return v * 2246822519u;
}

// A negative height is top-down; compression 1 and 2 are RLE8 and RLE4; a
// palette of noise for 8 bits or fewer.
inline std::vector<std::uint8_t> NoisyBmp(int width, int height, int bitCount, std::uint32_t compression = 0,
                                          std::array<std::uint32_t, 3> masks = {}) {
    bmpwriter::BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bitCount = bitCount;
    spec.compression = compression;
    spec.masks = masks;
    if (bitCount <= 8) {
        for (int i = 0; i < (1 << bitCount); ++i) spec.palette.push_back(Noise(i, 99) & 0xFFFFFF);
        spec.pixel = [bitCount](int x, int y) { return Noise(x, y) & ((1u << bitCount) - 1); };
    } else {
        spec.pixel = Noise;
    }
    return compression == 1 || compression == 2 ? bmpwriter::MakeRleBmp(spec) : bmpwriter::MakeBmp(spec);
}

}  // namespace testsupport
