// Makes a demo game folder: EverQuest.exe, eqclient.ini and a Screenshots
// folder of generated eq*.bmp pictures of different sizes.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tools/bmpwriter/MakeBmp.h"

namespace {

// Returns 0xRRGGBB for a pixel, y counted from the top. Positions are scaled to 0..1, so the scene
// keeps its layout at every size. Seeds up to 6 keep red within its byte (70 + 30 * 6 = 250); 7
// would spill over.
std::uint32_t Scene(int x, int y, int w, int h, int seed) {
    // A sky, a sun and rolling hills: enough to see scaling and panning at a glance.
    const double fx = double(x) / w, fy = double(y) / h;
    // The hill line stays between 0.50 and 0.74 of the height; a larger fy is lower down.
    const double hill = 0.62 + 0.08 * std::sin(fx * 9.0 + seed) + 0.04 * std::sin(fx * 23.0);
    const double sx = fx - 0.75, sy = fy - 0.22;
    // Distances go back to pixels so that the sun is round whatever the picture's shape: at 1024 x
    // 768 its radius is about 69.
    if (sx * sx * w * w + sy * sy * h * h < 0.006 * w * h) return 0xF2C14E;
    if (fy > hill) {
        // Squares of 32 pixels alternate by 12 in green, giving the ground a checker pattern.
        const int g = 90 + int(60 * (1 - fy)) + ((x / 32 + y / 32) % 2) * 12;
        return std::uint32_t(40 + seed * 20) << 16 | std::uint32_t(g) << 8 | 60;
    }
    const int b = 255 - int(110 * fy);
    return std::uint32_t(70 + 30 * seed) << 16 | std::uint32_t(130 + int(60 * fy)) << 8 | std::uint32_t(b);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makegamefolder FOLDER\n");
        return 2;
    }
    const std::filesystem::path game(argv[1]);
    // Creates the game folder on the way, which the files written next need.
    std::filesystem::create_directories(game / "Screenshots");
    bmpwriter::WriteBytes((game / "EverQuest.exe").string(), {});
    bmpwriter::WriteBytes((game / "eqclient.ini").string(), {'[', 'D', 'e', 'f', 'a', 'u', 'l', 't', 's', ']', '\n'});
    const struct { const char* name; int w, h; } shots[] = {
        {"eq000001.bmp", 1024, 768}, {"eq000002.bmp", 640, 480},   {"eq000003.bmp", 1920, 1080},
        {"eq000004.bmp", 300, 200},  {"eq000005.bmp", 2560, 1440},
    };
    int seed = 0;
    for (const auto& s : shots) {
        bmpwriter::BmpSpec spec;
        spec.width = s.w;
        spec.height = s.h;
        const int w = s.w, h = s.h, k = seed++;
        spec.pixel = [w, h, k](int x, int y) { return Scene(x, y, w, h, k); };
        bmpwriter::WriteBytes((game / "Screenshots" / s.name).string(), bmpwriter::MakeBmp(spec));
    }
    std::printf("%s\n", game.string().c_str());
    return 0;
}
