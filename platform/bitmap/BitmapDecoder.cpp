#include "BitmapDecoder.h"

#include <bit>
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

Size DecodeBitmap(std::span<const std::uint8_t> file, const Allocator& allocate) {
    if (file.empty()) return {};
    const BitmapLayout L = ReadLayout(file);
    const std::span<const std::uint8_t> data = file.subspan(L.pixelOffset);

    const bool rle = L.encoding == Encoding::Rle4 || L.encoding == Encoding::Rle8;
    if (rle) {
        if (std::int64_t(L.width) * L.height > RlePixelAllowance(data.size())) throw EOutOfResources();
    } else {
        // The last row may lack its padding; every other byte must be there.
        const std::size_t lastRow = (std::size_t(L.width) * L.bitCount + 7) / 8;
        if (data.size() < L.rowBytes * std::size_t(L.height - 1) + lastRow) throw EReadError();
    }

    const PixelBuffer out = allocate(L.width, L.height);
    if (out.bits == nullptr) throw EOutOfResources();

    if (rle) {
        DecodeRle(data, L, out);
    } else {
        const RowConverter convert(L);
        for (int r = 0; r < L.height; ++r) {
            const int target = L.topDown ? r : L.height - 1 - r;
            convert(data.data() + std::size_t(r) * L.rowBytes,
                    reinterpret_cast<std::uint32_t*>(out.bits + std::size_t(target) * out.stride));
        }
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

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EFOpenError(path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EFOpenError(path);
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(std::size_t(st.st_size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        throw EOutOfResources();
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            throw EFOpenError(path);
        }
        if (got == 0) break;  // the file shrank while we read it
        done += std::size_t(got);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

}  // namespace bitmap
