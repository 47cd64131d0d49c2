// Decodes one bitmap with the program's own loader and writes it as a binary
// PPM to standard output, or prints the loader's error and exits 1.
#include <cstdio>
#include <exception>
#include <new>
#include <vector>

#include "platform/bitmap/BitmapDecoder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bmpdump FILE > picture.ppm\n");
        return 2;
    }
    try {
        // The same path as the viewer's: straight from the file, in slices.
        std::vector<std::uint32_t> pixels;
        const bitmap::Size size = bitmap::DecodeBitmapFile(argv[1], [&](int w, int h) {
            try {
                pixels.resize(std::size_t(w) * std::size_t(h));
            } catch (const std::bad_alloc&) {
                return bitmap::PixelBuffer{};
            }
            return bitmap::PixelBuffer{reinterpret_cast<std::uint8_t*>(pixels.data()), std::size_t(w) * 4};
        });
        std::printf("P6\n%d %d\n255\n", size.width, size.height);
        std::vector<unsigned char> row(std::size_t(size.width) * 3);
        for (int y = 0; y < size.height; ++y) {
            const std::uint32_t* px = pixels.data() + std::size_t(y) * std::size_t(size.width);
            for (int x = 0; x < size.width; ++x) {
                row[3 * std::size_t(x)] = static_cast<unsigned char>(px[x] >> 16);
                row[3 * std::size_t(x) + 1] = static_cast<unsigned char>(px[x] >> 8);
                row[3 * std::size_t(x) + 2] = static_cast<unsigned char>(px[x]);
            }
            if (std::fwrite(row.data(), 1, row.size(), stdout) != row.size()) return 1;
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
