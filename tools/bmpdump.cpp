// Decodes one bitmap with the program's own loader and writes it as a binary
// PPM to standard output, or prints the loader's error and exits 1.
#include <cstdio>
#include <exception>

#include "platform/bitmap/BitmapDecoder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bmpdump FILE > picture.ppm\n");
        return 2;
    }
    try {
        const auto bytes = bitmap::ReadWholeFile(argv[1]);
        const bitmap::Bitmap picture = bitmap::DecodeBitmap(bytes);
        std::printf("P6\n%d %d\n255\n", picture.width, picture.height);
        for (const std::uint32_t px : picture.pixels) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(px >> 16), static_cast<unsigned char>(px >> 8),
                                          static_cast<unsigned char>(px)};
            std::fwrite(rgb, 1, 3, stdout);
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
