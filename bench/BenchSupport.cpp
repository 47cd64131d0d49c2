/*
 * Makes the picture files the benchmarks read, takes the process's memory use and turns benchmark
 * times into ratios. The generators build a path in one temporary folder from a picture's kind and
 * size, return it at once when the file exists, and otherwise compute the pixels and write them.
 * Nothing here deletes those files, so a changed pattern takes effect only once the old file is
 * gone. RatioReporter gathers times by benchmark name as runs are reported; its Print methods only
 * read those maps, so they are called after the benchmarks have run.
 */
#include "BenchSupport.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <unistd.h>

#include "tools/bmpwriter/MakeBmp.h"
#include "tools/bmpwriter/RleWriter.h"

namespace bench {

namespace {

std::string Generated(int width, int height, int bitCount, bool bitfields) {
    const auto folder = std::filesystem::temp_directory_path() / "lumivale-bench";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / ("pic-" + std::to_string(width) + "x" + std::to_string(height) + "-" +
                                        std::to_string(bitCount) + (bitfields ? "-fields" : "") + ".bmp"))
                                 .string();
    if (std::filesystem::exists(path)) return path;
    bmpwriter::BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bitCount = bitCount;
    if (bitfields) {
        spec.compression = 3;
        spec.masks = bitCount == 16 ? std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F}
                                    : std::array<std::uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
    }
    // The mask matters for entry 255 alone: 255 * 0x010203 is 0x10100FD, which no longer fits 24
    // bits and is cut to 0x0100FD.
    if (bitCount <= 8)
        for (int i = 0; i < (1 << bitCount); ++i) spec.palette.push_back(std::uint32_t(i * 0x010203) & 0xFFFFFF);
    // The value must stay a valid palette index, hence the mask by bit count. At x = 10, y = 2 it
    // is 44 ^ 20 = 56, kept as 56 with 8 bits and cut to 8 with 4.
    spec.pixel = [bitCount](int x, int y) {
        const std::uint32_t v = std::uint32_t(x * 3 + y * 7) ^ std::uint32_t(x * y);
        return bitCount <= 8 ? v & ((1u << bitCount) - 1) : v & 0xFFFFFF;
    };
    bmpwriter::WriteBytes(path, bmpwriter::MakeBmp(spec));
    return path;
}

}  // namespace

std::string PictureFile(int width, int height, int bitCount) { return Generated(width, height, bitCount, false); }

std::vector<std::string> HardLinkedScreenshots(const std::string& folder, int count) {
    const std::string source = PictureFile(1920, 1080, 24);
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/eq%06d.bmp", i);
        const std::string path = folder + name;
        // A source whose link count is used up (or on another disk) is
        // copied once, into this folder, and the rest link to that copy.
        const std::string& from = paths.empty() ? source : paths.front();
        // The folder must not hold these names yet: link fails on an existing one, and copy_file
        // then throws because the target exists.
        if (::link(from.c_str(), path.c_str()) != 0) std::filesystem::copy_file(source, path);
        paths.push_back(path);
    }
    return paths;
}

// The second number in statm counts resident pages, so 2560 pages of 4096 bytes give 10485760. A
// file that can't be opened or parsed gives 0.
long ResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f != nullptr) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

std::string BitfieldsFile(int width, int height, int bitCount) { return Generated(width, height, bitCount, true); }

std::string Rle8File(int width, int height) {
    const auto folder = std::filesystem::temp_directory_path() / "lumivale-bench";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / ("rle8-" + std::to_string(width) + "x" + std::to_string(height) + ".bmp")).string();
    if (std::filesystem::exists(path)) return path;
    bmpwriter::BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bitCount = 8;
    spec.compression = 1;
    for (int i = 0; i < 256; ++i) spec.palette.push_back(std::uint32_t(i * 0x010203) & 0xFFFFFF);
    std::vector<std::uint8_t> file = bmpwriter::MakeBmp(spec);
    // Keeps the header and palette and drops whatever pixel data follows. The cut is at the data
    // offset, stored little-endian from byte 10; three of its bytes are enough for an offset below
    // 16 MiB.
    file.resize(file[10] | file[11] << 8 | file[12] << 16);
    // Row 0 starts with seven zeros, then 91, 52, 39, 26, 26, 26, 13. The loop below writes that
    // as the run 7,0, the absolute stretch 0,3,91,52,39 with a padding 0, and the run 3,26.
    const auto value = [](int x, int y) { return std::uint8_t((x / (1 + (x + y) % 7)) * 13 + y / 3); };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            int run = 1;
            while (x + run < width && run < 255 && value(x + run, y) == value(x, y)) ++run;
            // With fewer than three pixels left in the row no absolute stretch is possible, so
            // even a single pixel goes out as a run.
            if (run >= 2 || x + 3 > width) {
                file.insert(file.end(), {std::uint8_t(run), value(x, y)});
                x += run;
                continue;
            }
            // An absolute stretch up to the next run of two.
            int len = 0;
            while (x + len < width && len < 254 && (x + len + 1 >= width || value(x + len, y) != value(x + len + 1, y))) ++len;
            // After a zero byte the counts 0, 1 and 2 mean end of line, end of picture and delta,
            // so a stretch this short can't be written as absolute. One pixel goes out as a run of
            // 1 and the search resumes at the next.
            if (len < 3) {
                file.insert(file.end(), {1, value(x, y)});
                ++x;
                continue;
            }
            file.insert(file.end(), {0, std::uint8_t(len)});
            for (int k = 0; k < len; ++k) file.push_back(value(x + k, y));
            // Absolute data is padded to an even number of bytes; without this a reader would take
            // every later code one byte off.
            if (len & 1) file.push_back(0);
            x += len;
        }
        file.insert(file.end(), {0, std::uint8_t(y + 1 < height ? 0 : 1)});
    }
    bmpwriter::WriteBytes(path, file);
    return path;
}

std::string MixedRleFile(int width, int height, int bitCount) {
    const auto folder = std::filesystem::temp_directory_path() / "lumivale-bench";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / ("rle" + std::to_string(bitCount) + "-mixed-" + std::to_string(width) + "x" +
                                        std::to_string(height) + ".bmp"))
                                 .string();
    if (std::filesystem::exists(path)) return path;
    const int colours = 1 << bitCount;
    // Seeded from the size and bit count, so making the file again with the same standard library
    // gives the same picture.
    std::mt19937 random(std::uint32_t(width * 31 + height + bitCount));
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = pixels.data() + std::size_t(y) * std::size_t(width);
        // About one row in twenty stops somewhere in its right half.
        const int end = pick(0, 19) == 0 ? pick(width / 2, width) : width;  // the rest stays background
        std::uint8_t last = 0;
        // A colour other than the background and the pixel before, so runs end where they are meant to.
        const auto colour = [&] {
            std::uint8_t c;
            do c = std::uint8_t(pick(1, colours - 1)); while (c == last);
            return last = c;
        };
        for (int x = 0; x < end;) {
            const int kind = pick(0, 99);
            int len;
            if (kind < 1) {  // background, skipped with a delta
                len = pick(20, 80);
                // Index 0 is never picked as a colour, so after background any colour may follow.
                last = 0;
                for (int i = 0; i < len && x + i < end; ++i) row[x + i] = 0;
            } else if (kind < 60) {
                len = pick(2, 15);
                const std::uint8_t a = colour();
                // An RLE4 run can alternate two colours, so one 4-bit run in three does. The
                // second call to colour() already sees a as the last colour, so b differs from it.
                const std::uint8_t b = bitCount == 4 && pick(0, 2) == 0 ? colour() : a;
                for (int i = 0; i < len && x + i < end; ++i) row[x + i] = i % 2 != 0 ? b : a;
                // The colour of the run's final pixel: a length of 5 gives a b a b a and ends on
                // a, a length of 4 ends on b.
                last = std::uint8_t(len % 2 != 0 ? a : b);
            } else {
                len = pick(3, 24);
                for (int i = 0; i < len && x + i < end; ++i) row[x + i] = colour();
            }
            x += len;
        }
    }
    bmpwriter::BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bitCount = bitCount;
    for (int i = 0; i < colours; ++i) spec.palette.push_back(std::uint32_t(i * 0x0F1B2D) & 0xFFFFFF);
    spec.pixel = [&](int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; };
    bmpwriter::WriteBytes(path, bmpwriter::MakeRleBmp(spec));
    return path;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
        if (!r.error_occurred) {
            // Keyed by full name, so a repeated benchmark keeps the figure reported last.
            times_[r.benchmark_name()] = r.GetAdjustedRealTime();
            // In nanoseconds whatever the unit shown, as the real times are kept.
            cpuTimes_[r.benchmark_name()] = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
        }
}

void RatioReporter::PrintRatios(const std::string& ours, const std::string& title) const {
    std::set<std::string> groups;
    // The group runs from the first slash to the end: "ours/1920x1080x24" belongs to
    // "/1920x1080x24". Names without a slash join no group.
    for (const auto& [name, t] : times_)
        if (name.find('/') != std::string::npos) groups.insert(name.substr(name.find('/')));
    std::printf("\n%s (time of each divided by the time of %s; below 1 is faster)\n", title.c_str(), ours.c_str());
    for (const std::string& g : groups) {
        const auto base = times_.find(ours + g);
        // A group the baseline did not run in is left out, as happens to the RLE sizes when the
        // decoding benchmark compares with ours_then_shrink.
        if (base == times_.end()) continue;
        std::printf("  %s\n", g.c_str() + 1);
        for (const auto& [name, t] : times_) {
            // Only names ending in the whole group count, and the part before it is printed. With
            // the baseline at 4 and another at 10, the rows read 1.00 and 2.50.
            if (name.size() < g.size() || name.compare(name.size() - g.size(), g.size(), g) != 0) continue;
            std::printf("    %-24s %8.2f\n", name.substr(0, name.size() - g.size()).c_str(), t / base->second);
        }
    }
}

// The stored CPU times are nanoseconds: 2.5 ms is kept as 2500000 and divided by 1e6 for printing.
// The baseline is looked up by its full name and need not start with prefix; if it did not run,
// nothing is printed.
void RatioReporter::PrintCpuTo(const std::string& prefix, const std::string& baseline, const std::string& title) const {
    const auto base = cpuTimes_.find(baseline);
    if (base == cpuTimes_.end()) return;
    std::printf("\n%s (CPU of each, and divided by the CPU of %s)\n", title.c_str(), baseline.c_str());
    for (const auto& [name, t] : cpuTimes_)
        if (name.compare(0, prefix.size(), prefix) == 0)
            std::printf("    %-40s %8.3f ms %10.5f\n", name.c_str(), t / 1e6, t / base->second);
}

// Takes every benchmark whatever its group, the baseline included at 1.00. Prints nothing, not
// even the title, when the baseline has no time, for example because a filter left it out.
void RatioReporter::PrintRatiosTo(const std::string& baseline, const std::string& title) const {
    const auto base = times_.find(baseline);
    if (base == times_.end()) return;
    std::printf("\n%s (time of each divided by the time of %s)\n", title.c_str(), baseline.c_str());
    for (const auto& [name, t] : times_) std::printf("    %-32s %8.2f\n", name.c_str(), t / base->second);
}

}  // namespace bench
