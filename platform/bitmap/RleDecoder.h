#pragma once
#include <cstdint>
#include <functional>
#include <span>

#include "BitmapDecoder.h"
#include "BitmapHeader.h"

namespace bitmap {

// Where the RLE data comes from: copies up to room bytes into into and returns
// how many, 0 once the data has ended. Throws EReadError when it cannot read.
using RleSource = std::function<std::size_t(std::uint8_t* into, std::size_t room)>;

// Expands RLE4/RLE8 data into out, which already holds the picture's size,
// pulling the data through a small buffer of fixed size: memory never grows
// with the file. Pixels the stream never reaches (deltas, an end of picture
// before the top row) take colour 0 of the palette. Runs past a row, and moves
// past the picture, throw EInvalidGraphic; data that ends before its end of
// picture code throws EReadError.
void DecodeRle(const RleSource& source, const BitmapLayout& layout, const PixelBuffer& out);
void DecodeRle(std::span<const std::uint8_t> data, const BitmapLayout& layout, const PixelBuffer& out);

// How many pixels an RLE stream of this many bytes can justify allocating.
std::int64_t RlePixelAllowance(std::size_t dataBytes);

}  // namespace bitmap
