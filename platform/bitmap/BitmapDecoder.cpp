#include "BitmapDecoder.h"

#include <bit>
#include <new>
#include <thread>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BitmapErrors.h"
#include "BitmapHeader.h"
#include "RleDecoder.h"
#include "RowConverter.h"

static_assert(std::endian::native == std::endian::little, "the row converters read little-endian words");

namespace bitmap {

namespace {

// Threads only pay for pictures well beyond the caches.
int BandsFor(const BitmapLayout& L) {
    constexpr std::size_t kPerBand = std::size_t(8) << 20;
    const std::size_t bytes = std::size_t(L.width) * std::size_t(L.height) * 4;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return int(std::min<std::size_t>({std::size_t(4), cores, std::max<std::size_t>(1, bytes / kPerBand)}));
}

bool IsRle(const BitmapLayout& L) { return L.encoding == Encoding::Rle4 || L.encoding == Encoding::Rle8; }

// Every check that guards the allocation, against the real size of the pixel data.
void CheckPixelData(const BitmapLayout& L, std::size_t dataBytes) {
    if (IsRle(L)) {
        if (std::int64_t(L.width) * L.height > RlePixelAllowance(dataBytes)) throw EOutOfResources();
    } else if (dataBytes < NeededBytes(L)) {
        throw EReadError();
    }
}

PixelBuffer Allocate(const BitmapLayout& L, const Allocator& allocate) {
    const PixelBuffer out = allocate(L.width, L.height);
    if (out.bits == nullptr) throw EOutOfResources();
    return out;
}

// Converts stored rows [first, first + count) found at rows.
void ConvertRows(const RowConverter& convert, const BitmapLayout& L, const PixelBuffer& out, int first, int count,
                 const std::uint8_t* rows) {
    for (int r = first; r < first + count; ++r) {
        const int target = L.topDown ? r : L.height - 1 - r;
        convert(rows + std::size_t(r - first) * L.rowBytes,
                reinterpret_cast<std::uint32_t*>(out.bits + std::size_t(target) * out.stride));
    }
}

}  // namespace

std::size_t NeededBytes(const BitmapLayout& L) {
    // The last row may lack its padding; every other byte must be there.
    const std::size_t lastRow = (std::size_t(L.width) * L.bitCount + 7) / 8;
    return L.rowBytes * std::size_t(L.height - 1) + lastRow;
}

Size DecodeBitmap(std::span<const std::uint8_t> file, const Allocator& allocate) {
    if (file.empty()) return {};
    const BitmapLayout L = ReadLayout(file);
    const std::span<const std::uint8_t> data = file.subspan(L.pixelOffset);
    CheckPixelData(L, data.size());
    const PixelBuffer out = Allocate(L, allocate);
    if (IsRle(L)) {
        DecodeRle(data, L, out);
    } else {
        ConvertRows(RowConverter(L), L, out, 0, L.height, data.data());
    }
    return {L.width, L.height};
}

Bitmap DecodeBitmap(std::span<const std::uint8_t> file) {
    Bitmap result;
    const Size size = DecodeBitmap(file, [&](int w, int h) {
        try {
            result.pixels.resize(std::size_t(w) * std::size_t(h));
        } catch (const std::bad_alloc&) {
            return PixelBuffer{};
        }
        return PixelBuffer{reinterpret_cast<std::uint8_t*>(result.pixels.data()), std::size_t(w) * 4};
    });
    result.width = size.width;
    result.height = size.height;
    return result;
}

namespace {

// Reads fd into memory that fits at least size bytes; returns the count read.
std::size_t ReadAll(int fd, std::uint8_t* into, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, into + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::size_t(-1);
        if (got == 0) break;  // the file shrank while we read it
        done += std::size_t(got);
    }
    return done;
}

std::size_t ReadAt(int fd, std::uint8_t* into, std::size_t size, std::size_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, into + done, size - done, off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += std::size_t(got);
    }
    return done;
}

int OpenRegular(const std::string& path, std::size_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EFOpenError(path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EFOpenError(path);
    }
    size = std::size_t(st.st_size);
    return fd;
}

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::size_t size = 0;
    const int fd = OpenRegular(path, size);
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        throw EOutOfResources();
    }
    const std::size_t got = ReadAll(fd, bytes.data(), size);
    ::close(fd);
    if (got == std::size_t(-1)) throw EFOpenError(path);
    bytes.resize(got);
    return bytes;
}


Size DecodeBitmapFile(const std::string& path, const Allocator& allocate) {
    std::size_t size = 0;
    const int fd = OpenRegular(path, size);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (size == 0) return {};

    std::uint8_t head[kLongestHead];
    const std::size_t headBytes = ReadAll(fd, head, std::min(size, sizeof head));
    if (headBytes == std::size_t(-1)) throw EFOpenError(path);
    const BitmapLayout L = ReadLayout(std::span<const std::uint8_t>(head, headBytes), size);
    const std::size_t dataBytes = size - L.pixelOffset;
    CheckPixelData(L, dataBytes);

    if (IsRle(L)) {
        std::vector<std::uint8_t> data(dataBytes);
        if (ReadAt(fd, data.data(), dataBytes, L.pixelOffset) != dataBytes) throw EReadError();
        const PixelBuffer out = Allocate(L, allocate);
        DecodeRle(data, L, out);
        return {L.width, L.height};
    }

    // Rows arrive in slices small enough to stay in the cache between the read
    // and the conversion: the file's bytes never make a trip through main memory
    // of their own. A big picture is cut into bands, each read and converted by
    // a thread of its own, as one core cannot fill the memory bus alone.
    const PixelBuffer out = Allocate(L, allocate);
    const RowConverter convert(L);
    const std::size_t needed = NeededBytes(L);
    const auto band = [&](int from, int to) {
        constexpr std::size_t kSlice = std::size_t(256) << 10;
        const int rowsPerSlice = int(std::max<std::size_t>(1, kSlice / std::max<std::size_t>(1, L.rowBytes)));
        std::vector<std::uint8_t> slice(std::size_t(rowsPerSlice) * L.rowBytes);
        bool whole = true;
        for (int first = from; first < to && whole; first += rowsPerSlice) {
            const int count = std::min(rowsPerSlice, to - first);
            const std::size_t at = std::size_t(first) * L.rowBytes;
            const std::size_t want = std::min(std::size_t(count) * L.rowBytes, dataBytes - at);
            const std::size_t must = std::min(std::size_t(count) * L.rowBytes, needed - at);
            whole = ReadAt(fd, slice.data(), want, L.pixelOffset + at) >= must;  // false: it shrank meanwhile
            if (whole) ConvertRows(convert, L, out, first, count, slice.data());
        }
        convert.Flush();
        return whole;
    };
    const int bands = BandsFor(L);
    bool whole = true;
    if (bands <= 1) {
        whole = band(0, L.height);
    } else {
        std::vector<std::thread> helpers;
        std::vector<char> results(std::size_t(bands), 1);
        const int rowsPerBand = (L.height + bands - 1) / bands;
        for (int b = 1; b < bands; ++b) {
            const int from = std::min(L.height, b * rowsPerBand), to = std::min(L.height, (b + 1) * rowsPerBand);
            helpers.emplace_back([&, b, from, to] { results[std::size_t(b)] = band(from, to); });
        }
        results[0] = band(0, std::min(L.height, rowsPerBand));
        for (std::thread& t : helpers) t.join();
        for (char r : results) whole = whole && r;
    }
    if (!whole) throw EReadError();
    return {L.width, L.height};
}

}  // namespace bitmap
