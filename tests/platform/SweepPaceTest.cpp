// When the thumbnails' background sweep pauses: a table of the machine's
// counters between two looks, and the kernel's text they are read from.
#include <gtest/gtest.h>

#include "platform/picture/SweepPace.h"

namespace {

using platform::CoreTimes;
using platform::ParseCoreTimes;
using platform::SweepPaused;

// Runs two functions over tables: SweepPaused, which decides from two looks at the counters
// whether the sweep rests, and ParseCoreTimes, which makes such counters from the kernel's text.
// The decision rests on the growth between the looks, and the previous decision counts too: a
// paused sweep needs more room to go on than a running one needs to continue. With four cores, 310
// busy and 90 idle leave 90 / 400 * 4 = 0.9 of a core, so a running sweep pauses.
TEST(SweepPace, TheSweepPausesWhenLessThanACoreIsLeftBesideIt) {
    const struct {
        const char* what;
        bool pausedBefore;
        CoreTimes before, after;
        // The sweep's own time, in the counters' units, counts as free: 200 of 400 busy on four
        // cores leaves two cores.
        std::uint64_t own;
        bool paused;
    } rows[] = {
        {"an idle machine", false, {0, 0, 4}, {0, 400, 4}, 0, false},
        {"every core busy", false, {0, 0, 4}, {400, 0, 4}, 0, true},
        {"busy, but half of it the sweep's own", false, {0, 0, 4}, {400, 0, 4}, 200, false},
        {"exactly one core left", false, {0, 0, 4}, {300, 100, 4}, 0, false},
        {"just under one core left", false, {0, 0, 4}, {310, 90, 4}, 0, true},
        {"counted from where the counters stood", false, {1000, 5000, 4}, {1310, 5090, 4}, 0, true},
        {"paused, one core and a bit is not yet enough", true, {0, 0, 4}, {280, 120, 4}, 0, true},
        {"paused, one and a half cores go on", true, {0, 0, 4}, {250, 150, 4}, 0, false},
        {"one core: under half of it left", false, {0, 0, 1}, {60, 40, 1}, 0, true},
        {"one core: over half of it left", false, {0, 0, 1}, {40, 60, 1}, 0, false},
        {"one core, paused: over half is not yet enough", true, {0, 0, 1}, {40, 60, 1}, 0, true},
        {"the sweep's own counted beyond what the kernel saw", false, {0, 0, 2}, {100, 0, 2}, 500, false},
        {"no time between the looks keeps a pause", true, {50, 50, 4}, {50, 50, 4}, 0, true},
        {"no time between the looks keeps a run", false, {50, 50, 4}, {50, 50, 4}, 0, false},
        {"a counter gone back keeps the decision", true, {500, 500, 4}, {400, 900, 4}, 0, true},
        {"no cores counted keeps the decision", false, {0, 0, 0}, {400, 0, 0}, 0, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SweepPaused(row.pausedBefore, row.before, row.after, row.own), row.paused) << row.what;
}

TEST(SweepPace, TheCountersAreReadAsTheKernelWritesThem) {
    // Busy and idle come from the first line alone, and the cpuN lines only give the number of
    // cores, one if there are none. Waiting for I/O counts as idle (40 + 50), and the last two
    // fields, guest time, are left out because the kernel already counts them in the first two.
    const struct {
        const char* text;
        bool read;
        CoreTimes times;
    } rows[] = {
        {"cpu  10 20 30 40 50 60 70 80 900 1000\ncpu0 5 10 15 20 25 30 35 40 0 0\ncpu1 5 10 15 20 25 30 35 40 0 0\n"
         "intr 1 2 3\n",
         true,
         {10 + 20 + 30 + 60 + 70 + 80, 40 + 50, 2}},
        {"cpu  1 2 3 4\n", true, {6, 4, 1}},  // an old kernel's fields, and no per-core lines
        {"cpu  1 2 3\n", false, {}},
        {"intr 1 2 3 4\ncpu  1 2 3 4\n", false, {}},
        {"cpu  x 2 3 4\n", false, {}},
        {"", false, {}},
        // Cut off in a per-core line (a read of the file's first part): the lines begun are counted.
        {"cpu  1 1 1 1\ncpu0 1 1 1 1\ncpu1 1", true, {3, 1, 2}},
    };
    for (const auto& row : rows) {
        const std::optional<CoreTimes> times = ParseCoreTimes(row.text);
        ASSERT_EQ(times.has_value(), row.read) << row.text;
        // A refused text has no times to compare, and reading the empty optional would be
        // undefined.
        if (!times) continue;
        EXPECT_EQ(times->busy, row.times.busy) << row.text;
        EXPECT_EQ(times->idle, row.times.idle) << row.text;
        EXPECT_EQ(times->cores, row.times.cores) << row.text;
    }
}

}  // namespace
