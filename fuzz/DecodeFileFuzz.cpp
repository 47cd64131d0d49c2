// Feeds arbitrary bytes to the decoder the program really reads pictures
// with, the one that takes them from a file in slices (its bands, its rows
// wider than a slice, its RLE stream reader), through a file that lives in
// memory. The same bytes decoded in memory must come out as the same picture
// or the same error: the two paths share every rule and differ only in how
// the bytes arrive, so any difference is a fault of the file path.
//
// The file header's reserved bytes, which the decoder never reads, let a short
// input stand for a long file, so that a few hundred bytes can still be a
// picture of many bands, of rows wider than a slice, or an RLE stream longer
// than the reader's window: bytes 6 to 8 say how many bytes the file goes on
// with after the input, byte 9 how many of the input's last bytes those
// repeat (none: they are zeros).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "platform/bitmap/BitmapDecoder.h"
#include "platform/bitmap/BitmapErrors.h"

namespace {

constexpr std::size_t kMostMore = (std::size_t(1) << 21) - 1;
// Beyond this the harness refuses the memory, as a machine short of it would:
// both paths must then say so alike, and a run stays quick.
constexpr std::size_t kMostPixels = std::size_t(1) << 24;

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::abort();
}

int MemoryFile() {
    static const int fd = [] {
        const int made = ::memfd_create("decode-file-fuzz", MFD_CLOEXEC);
        if (made < 0) Fail("memfd_create");
        return made;
    }();
    return fd;
}

struct Outcome {
    std::string error;
    bitmap::Size size;
    std::vector<std::uint32_t> pixels;
};

template <class Decode>
Outcome Run(const Decode& decode) {
    Outcome out;
    const bitmap::Allocator allocate = [&](int w, int h) {
        if (std::size_t(w) * std::size_t(h) > kMostPixels) return bitmap::PixelBuffer{};
        out.pixels.assign(std::size_t(w) * std::size_t(h), 0);
        return bitmap::PixelBuffer{reinterpret_cast<std::uint8_t*>(out.pixels.data()), std::size_t(w) * 4};
    };
    try {
        out.size = decode(allocate);
    } catch (const bitmap::EBitmapError& e) {
        out.error = e.what();
        out.pixels.clear();
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t more = size >= 9 ? (data[6] | data[7] << 8 | std::size_t(data[8]) << 16) & kMostMore : 0;
    const std::size_t piece = size >= 10 ? std::min<std::size_t>(data[9], size) : 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    bytes.resize(size + more);
    if (piece > 0)
        for (std::size_t i = size; i < bytes.size(); ++i) bytes[i] = bytes[i - piece];

    const int fd = MemoryFile();
    if (::ftruncate(fd, 0) != 0) Fail("ftruncate");
    if (!bytes.empty() && ::pwrite(fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size())) Fail("pwrite");
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    const Outcome fromFile = Run([&](const bitmap::Allocator& a) { return bitmap::DecodeBitmapFile(path, a); });
    const Outcome inMemory = Run([&](const bitmap::Allocator& a) { return bitmap::DecodeBitmap(bytes, a); });
    if (fromFile.error != inMemory.error || fromFile.size.width != inMemory.size.width ||
        fromFile.size.height != inMemory.size.height || fromFile.pixels != inMemory.pixels) {
        std::fprintf(stderr, "file and memory differ: \"%s\" %dx%d, \"%s\" %dx%d\n", fromFile.error.c_str(),
                     fromFile.size.width, fromFile.size.height, inMemory.error.c_str(), inMemory.size.width,
                     inMemory.size.height);
        __builtin_trap();
    }
    return 0;
}
