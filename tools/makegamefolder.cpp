// Makes a demo game folder: EverQuest.exe, eqclient.ini and a Screenshots
// folder of generated eq*.bmp pictures of different sizes, and the logs of
// two characters on two servers (one in Logs/, one beside the game, as an
// older client keeps it), each screenshot timed inside one of their sessions.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tools/bmpwriter/LogLines.h"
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

// A local time of the demo's November evenings, as the game's clock writes it.
std::time_t Evening(int day, int hour, int minute, int second) {
    return bmpwriter::LocalTime(2026, 11, day, hour, minute, second);
}

std::string Line(std::time_t t, const std::string& text) { return bmpwriter::LogLine(t, text); }

// A session: logged in at start, a line every half minute or so, a zone at each of zones' times.
std::string Session(std::time_t start, std::time_t end, const std::vector<std::pair<std::time_t, const char*>>& zones) {
    static const char* const said[] = {"You have gained experience!", "You say, 'hail'", "Your Kick skill has increased.",
                                       "A gnoll pup has been slain!"};
    std::string text = Line(start, "Welcome to EverQuest!");
    std::size_t z = 0, n = 0;
    for (std::time_t t = start + 1; t <= end; t += 29) {
        for (; z < zones.size() && zones[z].first <= t; ++z)
            text += Line(zones[z].first, std::string("You have entered ") + zones[z].second + ".");
        text += Line(t, said[n++ % 4]);
    }
    return text;
}

void Touch(const std::filesystem::path& file, std::time_t t) {
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makegamefolder FOLDER\n");
        return 2;
    }
    const std::filesystem::path game(argv[1]);
    std::filesystem::create_directories(game / "Screenshots");
    std::filesystem::create_directories(game / "Logs");
    bmpwriter::WriteBytes((game / "EverQuest.exe").string(), {});
    bmpwriter::WriteBytes((game / "eqclient.ini").string(), {'[', 'D', 'e', 'f', 'a', 'u', 'l', 't', 's', ']', '\n'});
    // Xanthor on bristlebane, one Saturday evening; Mirela on xegony the next.
    const std::string xanthor = Session(Evening(14, 20, 0, 0), Evening(14, 21, 30, 0),
                                        {{Evening(14, 20, 0, 5), "Greater Faydark"}, {Evening(14, 20, 30, 0), "The Plane of Hate"}});
    const std::string mirela = Session(Evening(15, 19, 0, 0), Evening(15, 20, 0, 0),
                                       {{Evening(15, 19, 0, 5), "North Freeport"}, {Evening(15, 19, 30, 0), "Lower Guk"}});
    bmpwriter::WriteBytes((game / "Logs" / "eqlog_Xanthor_bristlebane.txt").string(),
                          std::vector<std::uint8_t>(xanthor.begin(), xanthor.end()));
    bmpwriter::WriteBytes((game / "eqlog_Mirela_xegony.txt").string(), std::vector<std::uint8_t>(mirela.begin(), mirela.end()));
    const struct { const char* name; int w, h; std::time_t taken; } shots[] = {
        {"eq000001.bmp", 1024, 768, Evening(14, 20, 1, 40)},  {"eq000002.bmp", 640, 480, Evening(14, 20, 45, 0)},
        {"eq000003.bmp", 1920, 1080, Evening(14, 21, 10, 0)}, {"eq000004.bmp", 300, 200, Evening(15, 19, 10, 0)},
        {"eq000005.bmp", 2560, 1440, Evening(15, 19, 40, 0)},
    };
    int seed = 0;
    for (const auto& s : shots) {
        bmpwriter::BmpSpec spec;
        spec.width = s.w;
        spec.height = s.h;
        const int w = s.w, h = s.h, k = seed++;
        spec.pixel = [w, h, k](int x, int y) { return Scene(x, y, w, h, k); };
        bmpwriter::WriteBytes((game / "Screenshots" / s.name).string(), bmpwriter::MakeBmp(spec));
        Touch(game / "Screenshots" / s.name, s.taken);
    }
    std::printf("%s\n", game.string().c_str());
    return 0;
}
