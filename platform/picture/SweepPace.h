#pragma once
// When the thumbnails' background sweep may run: only while the machine has
// a core to spare beside what else runs on it (a game, most of all). The
// rule is a plain function of two readings of the kernel's counters; the
// watch around it reads them at most once a look, so its cost is bounded
// however often it is asked.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The kernel's counters of every core together, in its clock ticks.
struct CoreTimes {
    std::uint64_t busy = 0;  // user, nice, system, interrupts, stolen
    std::uint64_t idle = 0;  // idle and waiting for the disk
    int cores = 0;           // the cores counted
};

// The first line of /proc/stat and the count of the per-core lines after it;
// none when the text is not what the kernel writes.
std::optional<CoreTimes> ParseCoreTimes(std::string_view procStat);

// Whether the sweep pauses after a look from before to after, in which the
// sweep itself used ownTicks of the busy time. It pauses when less than one
// core (half the machine, on one core) was left idle by everything else, and
// once paused goes on only when half as much again is idle, so a load near
// the line does not start and stop it at each look. A look that cannot be
// read (no time passed, a counter going back) keeps the decision before.
bool SweepPaused(bool pausedBefore, const CoreTimes& before, const CoreTimes& after, std::uint64_t ownTicks);

// One sweeping thread's view of the machine: Busy() reads the counters
// again once a look has passed, and otherwise says what it said last.
// sweptNs counts the CPU time of every sweeping thread (their own use is
// not the machine's load).
class CoreWatch {
public:
    static constexpr std::chrono::milliseconds kLook{100};
    explicit CoreWatch(const std::atomic<std::uint64_t>& sweptNs) : sweptNs_(sweptNs) {}
    bool Busy();

private:
    const std::atomic<std::uint64_t>& sweptNs_;
    std::chrono::steady_clock::time_point lastLook_{};
    std::optional<CoreTimes> last_;
    std::uint64_t lastSweptNs_ = 0;
    // Paused until two readings say otherwise: the first job of a sweep
    // waits for one look at the machine.
    bool paused_ = true;
};

}  // namespace platform
