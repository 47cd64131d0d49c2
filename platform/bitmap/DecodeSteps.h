#pragma once
// The steps that decoding a buffer and decoding a file share.
#include <cstdint>

#include "BitmapDecoder.h"
#include "BitmapHeader.h"
#include "RowConverter.h"

namespace bitmap {

bool IsRle(const BitmapLayout& layout);

// Every check that guards the allocation, against the real size of the pixel data.
void CheckPixelData(const BitmapLayout& layout, std::size_t dataBytes);

// The caller's memory for the picture; EOutOfResources when it is refused.
PixelBuffer Allocate(const BitmapLayout& layout, const Allocator& allocate);

// Converts stored rows [first, first + count), found one after another at rows.
void ConvertRows(const RowConverter& convert, const BitmapLayout& layout, const PixelBuffer& out, int first,
                 int count, const std::uint8_t* rows);

}  // namespace bitmap
