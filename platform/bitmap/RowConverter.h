#pragma once
// Turns one stored row of an uncompressed bitmap into 0xFFRRGGBB pixels.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "BitmapHeader.h"

namespace bitmap {

// Pictures at least this big go out with streaming stores, which spare
// reading every destination line into the cache before writing it over.
constexpr std::size_t kStreamedPictureBytes = std::size_t(4) << 20;

class RowConverter {
public:
    // vectors false keeps to the plain paths every processor has (for tests
    // that hold the two against each other); streamed false keeps every
    // store in the cache, for rows read back at once (a shrink's).
    explicit RowConverter(const BitmapLayout& layout, bool vectors = true, bool streamed = true);
    ~RowConverter();
    // Converts the first count pixels found at src (a whole row by default).
    // A piece of a row must start on a byte: for fewer than 8 bits a pixel,
    // at a pixel index that is a multiple of 8. Never reads past those pixels'
    // bytes. Safe to call from several threads at once, each on rows of its own.
    void operator()(const std::uint8_t* src, std::uint32_t* dst, int count = -1) const;
    // Makes this thread's streaming stores visible before it hands over.
    void Flush() const;
    // Whether palette and 16-bit rows go through the byte-permute paths: only
    // where the processor has them and vectors was not turned off.
    bool Permutes() const { return !planes_.empty(); }

private:
    void Masked(const std::uint8_t* src, std::uint32_t* dst, int count) const;

    const BitmapLayout& layout_;
    bool plain32_ = false;
    bool stream_ = false;
    // The palette as byte planes, 64-byte aligned within (empty where the
    // processor has no byte permutes).
    const std::uint8_t* Planes() const {
        const auto at = reinterpret_cast<std::uintptr_t>(planes_.data());
        return planes_.data() + ((64 - at % 64) % 64);
    }
    std::uint8_t* Planes() { return const_cast<std::uint8_t*>(std::as_const(*this).Planes()); }

    std::vector<std::uint32_t> lookup16_;             // 16 bits: every value, precomputed
    std::vector<std::uint8_t> planes_;
    std::vector<std::uint8_t> scale_[3];              // masks of up to 16 bits
};

// Scales an n-bit channel value to 8 bits as round(v * 255 / (2^n - 1)).
std::uint8_t ScaleChannel(std::uint32_t value, int bits);

}  // namespace bitmap
