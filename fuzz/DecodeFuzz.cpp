// Feeds arbitrary bytes to the BMP decoder. Any crash, leak, overflow or
// undefined behaviour is a finding; the loader's own errors are expected.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/bitmap/BitmapDecoder.h"
#include "platform/bitmap/BitmapErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const bitmap::Bitmap picture = bitmap::DecodeBitmap(std::span<const std::uint8_t>(data, size));
        if (picture.pixels.size() != std::size_t(picture.width) * std::size_t(picture.height)) __builtin_trap();
    } catch (const bitmap::EBitmapError&) {
    }
    return 0;
}
