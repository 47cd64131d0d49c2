#pragma once
// What the benchmarks share: generated picture files, and a reporter that ends
// each run with every benchmark's time as a ratio to a named baseline of the
// same run, since only ratios mean anything across machines.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// A generated bitmap file of that size and bit count in a temporary folder.
std::string PictureFile(int width, int height, int bitCount);

// The same with bit fields (compression 3): 16 bits as 5-6-5, 32 bits as the
// plain 8-8-8 masks that screenshot tools write.
std::string BitfieldsFile(int width, int height, int bitCount);

// An RLE8 screenshot of that size: rows of short runs (1 to 7 pixels) and
// absolute stretches, as a game's flat and busy areas compress, with an
// end of line after each row and the end-of-picture code last.
std::string Rle8File(int width, int height);

// An RLE8 (bitCount 8) or RLE4 (4) picture of mixed short runs, as paint
// programs and Windows' own encoder write them: encoded runs of 2 to 15
// pixels (RLE4: of one colour or a two-colour dither), absolute stretches of
// 3 to 24 between them, now and then a delta over background and a row that
// ends early.
std::string MixedRleFile(int width, int height, int bitCount);

// count hard links in folder (made if missing) of one generated 1080p
// screenshot, named eq000000.bmp on: as many names, each its own URI and
// thumbnail, read from memory, without gigabytes of disk. The paths made, in order.
std::vector<std::string> HardLinkedScreenshots(const std::string& folder, int count);

// The memory this process holds now, from the kernel's count.
long ResidentBytes();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Prints "name: N.NN x <baseline>" for each benchmark in each group; a
    // group is the part of the name after the first '/'.
    void PrintRatios(const std::string& ours, const std::string& title) const;
    // Prints "name: N.NN" for every benchmark of the run against the one
    // benchmark named baseline.
    void PrintRatiosTo(const std::string& baseline, const std::string& title) const;

    // Prints the CPU time of each benchmark whose name starts with prefix, in
    // milliseconds and against the CPU time of the one named baseline.
    void PrintCpuTo(const std::string& prefix, const std::string& baseline, const std::string& title) const;

private:
    std::map<std::string, double> times_;  // by full name, in nanoseconds
    std::map<std::string, double> cpuTimes_;
};

}  // namespace bench
