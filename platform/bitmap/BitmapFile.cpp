// Decoding straight from a file: the bytes are read in slices of fixed size
// as they are converted, so memory is the picture plus a small buffer per
// thread, however large the file claims or turns out to be.
#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <new>
#include <unistd.h>

#include "BitmapDecoder.h"
#include "BitmapErrors.h"
#include "BitmapHeader.h"
#include "DecodeSteps.h"
#include "RleDecoder.h"
#include "RowConverter.h"
#include "platform/system/RegularFile.h"
#include "platform/work/Bands.h"

namespace bitmap {
namespace {

constexpr std::size_t kSlice = std::size_t(256) << 10;
// Reads fd from its current offset; returns the count read, or size_t(-1) on an error.
std::size_t ReadAll(int fd, std::uint8_t* into, std::size_t size) {
    return std::size_t(platform::ReadFully(fd, into, size));
}

// Fewer bytes than asked: the file ended (it shrank meanwhile) or could not be read.
std::size_t ReadAt(int fd, std::uint8_t* into, std::size_t size, std::size_t offset) {
    const ssize_t got = platform::ReadFully(fd, into, size, off_t(offset));
    return got < 0 ? 0 : std::size_t(got);
}

struct FileDescriptor {
    int fd;
    ~FileDescriptor() { ::close(fd); }
};

int OpenPicture(const std::string& path, std::size_t& size) {
    platform::FileStatus status;
    const int fd = platform::OpenRegularFile(path.c_str(), &status);
    if (fd < 0) throw EFOpenError(path);
    size = std::size_t(status.stamp.size);
    return fd;
}

struct PixelData {
    int fd;
    std::size_t offset;     // of the first pixel byte in the file
    std::size_t size;       // bytes from there to the end of the file
    std::size_t needed;     // of them, the bytes the rows must have
};

enum class Outcome : char { Whole, Short, NoMemory, Abandoned };

// Each band owns its rows of the output and its own slice buffer; nothing it
// meets, a failed allocation included, leaves it as an exception.
Outcome DecodeBand(const PixelData& file, const BitmapLayout& L, const RowConverter& convert, const PixelBuffer& out,
                   int from, int to, const Abandoned& abandoned) noexcept {
    if (from >= to) return Outcome::Whole;
    struct Flush {
        const RowConverter& convert;
        ~Flush() { convert.Flush(); }
    } flush{convert};
    try {
        if (L.rowBytes <= kSlice) {
            // Rows arrive in slices small enough to stay in the cache between the
            // read and the conversion.
            const int rowsPerSlice = int(kSlice / L.rowBytes);
            std::vector<std::uint8_t> slice(std::size_t(std::min(rowsPerSlice, to - from)) * L.rowBytes);
            for (int first = from; first < to; first += rowsPerSlice) {
                if (abandoned && abandoned()) return Outcome::Abandoned;
                const int count = std::min(rowsPerSlice, to - first);
                const std::size_t at = std::size_t(first) * L.rowBytes;
                const std::size_t want = std::min(std::size_t(count) * L.rowBytes, file.size - at);
                const std::size_t must = std::min(std::size_t(count) * L.rowBytes, file.needed - at);
                if (ReadAt(file.fd, slice.data(), want, file.offset + at) < must) return Outcome::Short;
                ConvertRows(convert, L, out, first, count, slice.data());
            }
            return Outcome::Whole;
        }
        // A row wider than a slice goes in pieces; 8 pixels always end on a whole byte.
        const int piecePixels = int((kSlice * 8 / std::size_t(L.bitCount)) & ~std::size_t(7));
        std::vector<std::uint8_t> slice(kSlice);
        for (int r = from; r < to; ++r) {
            if (abandoned && abandoned()) return Outcome::Abandoned;
            auto* row = reinterpret_cast<std::uint32_t*>(out.bits +
                                                         std::size_t(L.topDown ? r : L.height - 1 - r) * out.stride);
            for (int x = 0; x < L.width; x += piecePixels) {
                const int count = std::min(piecePixels, L.width - x);
                const std::size_t at = std::size_t(r) * L.rowBytes + std::size_t(x) * std::size_t(L.bitCount) / 8;
                const std::size_t bytes = (std::size_t(count) * std::size_t(L.bitCount) + 7) / 8;
                if (ReadAt(file.fd, slice.data(), bytes, file.offset + at) < bytes) return Outcome::Short;
                convert(slice.data(), row + x, count);
            }
        }
        return Outcome::Whole;
    } catch (const std::bad_alloc&) {
        return Outcome::NoMemory;
    } catch (...) {
        return Outcome::Short;
    }
}

// A picture's output goes in one band until it is well beyond the caches.
int BandsFor(const BitmapLayout& L) {
    return work::BandsFor(std::size_t(L.width) * std::size_t(L.height) * 4, L.height, std::size_t(2) << 20);
}

// Every band is done before the outcome is judged.
Outcome DecodeBands(const PixelData& file, const BitmapLayout& L, const PixelBuffer& out, const Abandoned& abandoned) {
    const RowConverter convert(L);
    std::array<Outcome, work::kMostBands> results{};
    work::RunBands(BandsFor(L), L.height, [&](int band, int from, int to) {
        results[std::size_t(band)] = DecodeBand(file, L, convert, out, from, to, abandoned);
    });
    return *std::max_element(results.begin(), results.end());
}

Size DecodeFile(const std::string& path, const Allocator& allocate, const Abandoned& abandoned) {
    std::size_t size = 0;
    const FileDescriptor file{OpenPicture(path, size)};
    if (size == 0) return {};

    std::uint8_t head[kLongestHead];
    const std::size_t headBytes = ReadAll(file.fd, head, std::min(size, sizeof head));
    if (headBytes == std::size_t(-1)) throw EFOpenError(path);
    const BitmapLayout L = ReadLayout(std::span<const std::uint8_t>(head, headBytes), size);
    const PixelData data{file.fd, L.pixelOffset, size - L.pixelOffset, NeededBytes(L)};
    CheckPixelData(L, data.size);
    const PixelBuffer out = Allocate(L, allocate);

    if (IsRle(L)) {
        std::size_t at = data.offset;
        DecodeRle(
            [&](std::uint8_t* into, std::size_t room) -> std::size_t {
                if (abandoned && abandoned()) throw EAbandoned();
                const std::size_t want = std::min(room, size - at);
                if (want == 0) return 0;
                const ssize_t got = platform::ReadFully(data.fd, into, want, off_t(at));
                if (got < 0) throw EReadError();
                at += std::size_t(got);
                return std::size_t(got);
            },
            L, out);
        return {L.width, L.height};
    }
    switch (DecodeBands(data, L, out, abandoned)) {
        case Outcome::Whole: return {L.width, L.height};
        case Outcome::Short: throw EReadError();
        case Outcome::NoMemory: throw EOutOfResources();
        case Outcome::Abandoned: throw EAbandoned();
    }
    throw EReadError();
}

}  // namespace

struct BitmapRows::Open {
    FileDescriptor file{-1};
    std::size_t size = 0;
    BitmapLayout layout;
    std::unique_ptr<RowConverter> convert;  // none when the rows are the file's own bytes
};

BitmapRows::BitmapRows(const std::string& path) {
    try {
        open_ = std::make_unique<Open>();
        const int fd = open_->file.fd = OpenPicture(path, open_->size);
        const std::size_t size = open_->size;
        if (size == 0) return;
        std::uint8_t head[kLongestHead];
        const std::size_t headBytes = ReadAll(fd, head, std::min(size, sizeof head));
        if (headBytes == std::size_t(-1)) throw EFOpenError(path);
        BitmapLayout& L = open_->layout;
        L = ReadLayout(std::span<const std::uint8_t>(head, headBytes), size);
        CheckPixelData(L, size - L.pixelOffset);
        size_ = {L.width, L.height};
        ranged_ = !IsRle(L) && L.rowBytes <= kSlice;
        const auto& m = L.masks;
        const bool usual32 = L.bitCount == 32 && m[0].mask == 0xFF0000 && m[1].mask == 0xFF00 && m[2].mask == 0xFF;
        if ((L.bitCount == 24 && L.encoding == Encoding::Rgb) || usual32) {
            pixelBytes_ = L.bitCount / 8;
        } else if (ranged_) {
            open_->convert = std::make_unique<RowConverter>(L, true, false);
        }
    } catch (const std::bad_alloc&) {
        throw EOutOfResources();
    }
}

BitmapRows::~BitmapRows() = default;

void BitmapRows::Read(int first, int last, const Row& row) const {
    if (!ranged_ || first >= last) return;
    const BitmapLayout& L = open_->layout;
    const PixelData file{open_->file.fd, L.pixelOffset, open_->size - L.pixelOffset, NeededBytes(L)};
    // The stored rows, bottom-up unless the file says otherwise; read from the
    // end that gives the picture's rows in the order of y.
    const int from = L.topDown ? first : L.height - last, to = L.topDown ? last : L.height - first;
    // Slices small enough to stay in the nearest caches while their rows are
    // taken, left unwritten until read into.
    constexpr std::size_t kRowsSlice = std::size_t(64) << 10;
    const int rowsPerSlice = int(std::clamp(kRowsSlice / L.rowBytes, std::size_t(1), std::size_t(to - from)));
    const std::unique_ptr<std::uint8_t[]> slice(new std::uint8_t[std::size_t(rowsPerSlice) * L.rowBytes]);
    const std::unique_ptr<std::uint32_t[]> converted(open_->convert ? new std::uint32_t[std::size_t(L.width)] : nullptr);
    for (int n = 0; n < to - from; n += rowsPerSlice) {
        const int count = std::min(rowsPerSlice, to - from - n);
        const int start = L.topDown ? from + n : to - n - count;
        const std::size_t at = std::size_t(start) * L.rowBytes;
        const std::size_t want = std::min(std::size_t(count) * L.rowBytes, file.size - at);
        const std::size_t must = std::min(std::size_t(count) * L.rowBytes, file.needed - at);
        if (ReadAt(file.fd, slice.get(), want, file.offset + at) < must) throw EReadError();
        for (int k = 0; k < count; ++k) {
            const int r = L.topDown ? k : count - 1 - k;
            const std::uint8_t* stored = slice.get() + std::size_t(r) * L.rowBytes;
            const int y = L.topDown ? start + r : L.height - 1 - (start + r);
            if (open_->convert) {
                (*open_->convert)(stored, converted.get());
                row(y, reinterpret_cast<const std::uint8_t*>(converted.get()));
            } else {
                row(y, stored);
            }
        }
    }
}

Size DecodeBitmapFile(const std::string& path, const Allocator& allocate, const Abandoned& abandoned) {
    try {
        return DecodeFile(path, allocate, abandoned);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources();
    }
}

}  // namespace bitmap
