// Writes one 24-bit bitmap: WIDTH x HEIGHT in LEFT colour, and its right half
// in RIGHT colour when one is given (colours as RRGGBB hex). For scripts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/bmpwriter/MakeBmp.h"

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: makebmp OUT WIDTH HEIGHT LEFT [RIGHT]\n");
        return 2;
    }
    bmpwriter::BmpSpec spec;
    spec.width = std::atoi(argv[2]);
    spec.height = std::atoi(argv[3]);
    const std::uint32_t left = std::uint32_t(std::stoul(argv[4], nullptr, 16));
    const std::uint32_t right = argc == 6 ? std::uint32_t(std::stoul(argv[5], nullptr, 16)) : left;
    const int half = spec.width / 2;
    spec.pixel = [=](int x, int) { return x < half ? left : right; };
    bmpwriter::WriteBytes(argv[1], bmpwriter::MakeBmp(spec));
    return 0;
}
