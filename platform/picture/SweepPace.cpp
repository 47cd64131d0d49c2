#include "SweepPace.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

bool ReadNumber(std::string_view& text, std::uint64_t& value) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return false;
    text.remove_prefix(start);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return false;
    text.remove_prefix(std::size_t(end - text.data()));
    return true;
}

// The counters from a line's fields: user nice system idle iowait irq softirq steal.
std::optional<CoreTimes> ParseFields(std::string_view fields) {
    std::array<std::uint64_t, 8> f{};
    // Kernels before 2.6.11 wrote fewer fields; four are the least that say anything.
    std::size_t read = 0;
    while (read < f.size() && ReadNumber(fields, f[read])) ++read;
    if (read < 4) return std::nullopt;
    CoreTimes times;
    times.busy = f[0] + f[1] + f[2] + f[5] + f[6] + f[7];
    times.idle = f[3] + f[4];
    return times;
}

}  // namespace

std::optional<CoreTimes> ParseCoreTimes(std::string_view text) {
    if (!text.starts_with("cpu ")) return std::nullopt;
    const std::size_t firstEnd = text.find('\n');
    std::optional<CoreTimes> times = ParseFields(text.substr(4, firstEnd == std::string_view::npos ? text.npos : firstEnd - 4));
    if (!times) return std::nullopt;
    for (std::size_t at = firstEnd; at != std::string_view::npos && at + 1 < text.size(); at = text.find('\n', at + 1)) {
        const std::string_view line = text.substr(at + 1);
        if (!line.starts_with("cpu")) break;  // the per-core lines come together, first
        if (line.size() > 3 && line[3] >= '0' && line[3] <= '9') ++times->cores;
    }
    if (times->cores == 0) times->cores = 1;  // a kernel that writes only the total
    return times;
}

bool SweepPaused(bool pausedBefore, const CoreTimes& before, const CoreTimes& after, std::uint64_t ownTicks) {
    if (after.busy < before.busy || after.idle < before.idle || after.cores <= 0) return pausedBefore;
    const std::uint64_t busy = after.busy - before.busy;
    const std::uint64_t total = busy + (after.idle - before.idle);
    if (total == 0) return pausedBefore;
    const std::uint64_t others = busy - std::min(ownTicks, busy);
    const double cores = after.cores;
    const double spare = cores * double(total - others) / double(total);
    const double enough = std::min(1.0, cores / 2);
    return spare < (pausedBefore ? 1.5 * enough : enough);
}

bool CoreWatch::Busy() {
    const auto now = std::chrono::steady_clock::now();
    if (last_ && now - lastLook_ < kLook) return paused_;
    // One small read: the first lines are the whole machine's and each core's.
    std::array<char, 16384> buffer{};
    std::size_t length = 0;
    const int fd = ::open("/proc/stat", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got > 0) length = std::size_t(got);
        ::close(fd);
    }
    const std::optional<CoreTimes> times = ParseCoreTimes(std::string_view(buffer.data(), length));
    const std::uint64_t swept = sweptNs_.load(std::memory_order_relaxed);
    lastLook_ = now;
    // Unreadable, the machine's load is unknown: the idle priority still keeps the sweep below it.
    if (!times) {
        last_.reset();
        return paused_ = false;
    }
    if (last_) {
        static const long ticksPerSecond = std::max(1L, ::sysconf(_SC_CLK_TCK));
        const std::uint64_t ownTicks = (swept - lastSweptNs_) * std::uint64_t(ticksPerSecond) / 1'000'000'000u;
        paused_ = SweepPaused(paused_, *last_, *times, ownTicks);
    }
    last_ = times;
    lastSweptNs_ = swept;
    return paused_;
}

}  // namespace platform
