#pragma once
#include <cstdint>
#include <span>

#include "BitmapDecoder.h"
#include "BitmapHeader.h"

namespace bitmap {

// Expands RLE4/RLE8 data into out, which already holds the picture's size.
// Pixels the stream never reaches (deltas, an early end) take colour 0 of the
// palette. Runs past a row or past the picture throw EInvalidGraphic.
void DecodeRle(std::span<const std::uint8_t> data, const BitmapLayout& layout, const PixelBuffer& out);

// How many pixels an RLE stream of this many bytes can justify allocating.
std::int64_t RlePixelAllowance(std::size_t dataBytes);

}  // namespace bitmap
