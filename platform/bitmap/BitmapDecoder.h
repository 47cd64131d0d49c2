#pragma once
// A BMP decoder with no toolkit inside: bytes in, opaque 32-bit pixels out.
//
// Output pixels are 0xFFRRGGBB words, rows top to bottom, written straight
// into memory the caller provides, so a viewer can decode into the very buffer
// it paints. Every header field is checked against the real size of the input
// before anything is allocated; failures throw the classes of BitmapErrors.h.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace bitmap {

struct PixelBuffer {
    std::uint8_t* bits = nullptr;  // first (top) row
    std::size_t stride = 0;        // bytes from one row to the next
};

// Called once, with the final size, after every check has passed. Returning a
// null buffer means the memory was refused.
using Allocator = std::function<PixelBuffer(int width, int height)>;

struct Size {
    int width = 0;
    int height = 0;
};

// An empty input is an empty picture (0x0) and calls no allocator.
Size DecodeBitmap(std::span<const std::uint8_t> file, const Allocator& allocate);

// Asked before each slice of rows, from whichever thread decodes it: true
// ends the decode with EAbandoned, for work no one waits for any more.
using Abandoned = std::function<bool()>;

// The same from a file, read in slices as it is decoded. EFOpenError names
// the path when the file cannot be had.
Size DecodeBitmapFile(const std::string& path, const Allocator& allocate, const Abandoned& abandoned = {});

struct BitmapLayout;

// A bitmap file opened for its rows, for a caller that takes each row as it
// comes (a shrink) and never holds the whole picture. The file is opened and
// judged as DecodeBitmapFile does it, with the same errors.
class BitmapRows {
public:
    explicit BitmapRows(const std::string& path);
    ~BitmapRows();
    BitmapRows(const BitmapRows&) = delete;
    BitmapRows& operator=(const BitmapRows&) = delete;

    Size PictureSize() const { return size_; }
    // Whether rows can be had by range: uncompressed pixels of rows that
    // fit a slice. An empty file or an RLE one cannot; DecodeBitmapFile
    // decodes those.
    bool Ranged() const { return ranged_; }
    // The bytes of each pixel of the rows handed out: 3 or 4, blue, green
    // and red first (a fourth byte is to be ignored). Uncompressed 24-bit
    // rows and 32-bit ones of the usual channels are the file's own bytes;
    // any other kind is converted to 0xFFRRGGBB words first.
    int PixelBytes() const { return pixelBytes_; }
    using Row = std::function<void(int y, const std::uint8_t* pixels)>;
    // Hands picture rows [first, last) (0 the top) to row in the order of y,
    // read in slices of a buffer of the call's own, so that several threads
    // may read ranges at once. EReadError when the file ends short of them.
    void Read(int first, int last, const Row& row) const;

private:
    struct Open;
    std::unique_ptr<Open> open_;
    Size size_;
    bool ranged_ = false;
    int pixelBytes_ = 4;
};

// The bytes of uncompressed pixel data a layout needs.
std::size_t NeededBytes(const BitmapLayout& layout);

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // width * height, tightly packed
};

Bitmap DecodeBitmap(std::span<const std::uint8_t> file);

// Upper bound on width * height, the "dimensions beyond a sane cap" rule.
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

}  // namespace bitmap
