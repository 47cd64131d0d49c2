#include "Bands.h"

#include <algorithm>
#include <array>
#include <sched.h>
#include <thread>

namespace bitmap {

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

int BandsFor(const BitmapLayout& L) {
    constexpr std::size_t kPerBand = std::size_t(2) << 20;
    const std::size_t bytes = std::size_t(L.width) * std::size_t(L.height) * 4;
    const auto cores = std::size_t(UsableCores());
    return int(std::min<std::size_t>(
        {std::size_t(kMostBands), cores, std::size_t(L.height), std::max<std::size_t>(1, bytes / kPerBand)}));
}

void RunBands(int bands, int rows, const std::function<void(int band, int from, int to)>& work) {
    bands = std::clamp(bands, 1, kMostBands);
    const int rowsPerBand = (rows + bands - 1) / bands;
    const auto run = [&](int b) { work(b, std::min(rows, b * rowsPerBand), std::min(rows, (b + 1) * rowsPerBand)); };
    std::array<std::thread, kMostBands> helpers;
    for (int b = 1; b < bands; ++b) {
        try {
            helpers[std::size_t(b)] = std::thread(run, b);
        } catch (...) {
            run(b);  // no thread to be had: this one does the band
        }
    }
    run(0);
    for (std::thread& t : helpers)
        if (t.joinable()) t.join();
}

}  // namespace bitmap
