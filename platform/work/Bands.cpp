/*
 * Splits rows into bands and runs them on a crew of threads, or one after another on the calling
 * thread when the crew does not take them. Each band's exception is kept in the shared Call, and
 * RunBands rethrows the one of the lowest band.
 */
#include "Bands.h"

#include <algorithm>
#include <array>
#include <exception>
#include <sched.h>
#include <thread>

#include "Crew.h"

namespace work {

static_assert(kMostBands == Crew::kMostThreads + 1);

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the cores this thread is allowed to run on, which may be fewer than the machine has.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

int BandsFor(std::size_t bytes, int rows, std::size_t bytesPerBand) {
    return int(std::min<std::size_t>({std::size_t(kMostBands), std::size_t(UsableCores()),
                                      std::size_t(std::max(1, rows)), std::max<std::size_t>(1, bytes / bytesPerBand)}));
}

namespace {

// One call's bands: each band's rows, and what it threw, kept for the caller.
struct Call {
    const std::function<void(int, int, int)>& work;
    int rows;
    int rowsPerBand;
    std::array<std::exception_ptr, kMostBands> failures{};
};

void RunBand(void* context, int band) noexcept {
    Call& call = *static_cast<Call*>(context);
    try {
        // Both ends are held to rows because rowsPerBand is rounded up: 5 rows in 4 bands give 2
        // each, so 0-2, 2-4, 4-5 and an empty 5-5, which work must accept.
        call.work(band, std::min(call.rows, band * call.rowsPerBand), std::min(call.rows, (band + 1) * call.rowsPerBand));
    } catch (...) {
        call.failures[std::size_t(band)] = std::current_exception();
    }
}

thread_local bool bandsAlone = false;

}  // namespace

void WorkBandsAlone() { bandsAlone = true; }

void RunBands(int bands, int rows, const std::function<void(int band, int from, int to)>& work) {
    bands = std::clamp(bands, 1, kMostBands);
    Call call{work, rows, (rows + bands - 1) / bands};
    if (bands == 1 || bandsAlone || !CrewOfThisPriority().TryRun(bands, RunBand, &call))
        for (int b = 0; b < bands; ++b) RunBand(&call, b);
    for (const std::exception_ptr& failure : call.failures)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace work
