#pragma once
// Writes RLE8 and RLE4 streams the way paint programs and Windows' own
// encoder do: a run for each stretch that repeats, absolute runs between
// them, an end of line where a row ends in colour 0 and a delta over a long
// stretch of it, so that tests and benchmarks meet the codes real files hold.
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/bmpwriter/MakeBmp.h"

namespace bmpwriter {

// The codes for a picture of palette indices index(x, y), y counted from the
// top, at 8 or 4 bits a pixel, ending with the end-of-picture code.
std::vector<std::uint8_t> EncodeRle(int width, int height, int bitCount,
                                    const std::function<std::uint32_t(int x, int y)>& index);

// A whole file of spec's size, bit count (8 or 4) and palette, its pixels
// (spec.pixel) stored as RLE codes.
std::vector<std::uint8_t> MakeRleBmp(const BmpSpec& spec);

}  // namespace bmpwriter
