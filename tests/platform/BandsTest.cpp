#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/bitmap/Bands.h"

namespace {

// What one call of RunBands did: each band's rows, how often each ran, and
// the priorities its threads ran at.
struct Seen {
    std::vector<std::pair<int, int>> rows;
    std::vector<int> runs;
    std::set<int> priorities;
    std::set<pid_t> threads;
};

Seen RunWatched(int bands, int rows) {
    Seen seen;
    seen.rows.assign(std::size_t(bands), {-1, -1});
    seen.runs.assign(std::size_t(bands), 0);
    std::mutex m;
    bitmap::RunBands(bands, rows, [&](int band, int from, int to) {
        const int priority = getpriority(PRIO_PROCESS, id_t(gettid()));
        const std::lock_guard lock(m);
        seen.rows[std::size_t(band)] = {from, to};
        ++seen.runs[std::size_t(band)];
        seen.priorities.insert(priority);
        seen.threads.insert(gettid());
    });
    return seen;
}

TEST(BandsTest, EveryRowIsWorkedOnceInBandsThatFollowEachOther) {
    struct Case {
        int bands, rows;
    };
    for (const Case c : {Case{1, 7}, Case{2, 1080}, Case{3, 1080}, Case{4, 1081}, Case{4, 4}, Case{3, 2}, Case{8, 2160}}) {
        SCOPED_TRACE(testing::Message() << c.bands << " bands of " << c.rows << " rows");
        // Twice: the second call is served by the threads the first one started.
        std::set<pid_t> first;
        for (int call = 0; call < 2; ++call) {
            const Seen seen = RunWatched(c.bands, c.rows);
            if (call == 0) first = seen.threads;
            EXPECT_EQ(seen.threads, first);
            EXPECT_EQ(seen.threads.size(), std::size_t(c.bands));
            int next = 0;
            for (int b = 0; b < c.bands; ++b) {
                EXPECT_EQ(seen.runs[std::size_t(b)], 1);
                EXPECT_EQ(seen.rows[std::size_t(b)].first, next);
                next = std::max(next, seen.rows[std::size_t(b)].second);
            }
            EXPECT_EQ(next, c.rows);
        }
    }
}

// The work ahead lowers its thread's priority so a step's own decode comes
// first: the bands of its pictures must run at that priority, while another
// thread's bands, at the same time, keep theirs.
TEST(BandsTest, BandsRunAtTheirCallersPriority) {
    const int normal = getpriority(PRIO_PROCESS, id_t(gettid()));
    ASSERT_LT(normal, 19);
    std::set<int> lowered;
    std::thread low([&] {
        if (setpriority(PRIO_PROCESS, id_t(gettid()), 19) != 0) return;
        for (int i = 0; i < 50; ++i) {
            const Seen seen = RunWatched(4, 400);
            lowered.insert(seen.priorities.begin(), seen.priorities.end());
        }
    });
    std::set<int> kept;
    for (int i = 0; i < 50; ++i) {
        const Seen seen = RunWatched(4, 400);
        kept.insert(seen.priorities.begin(), seen.priorities.end());
    }
    low.join();
    EXPECT_EQ(lowered, std::set<int>{19});
    EXPECT_EQ(kept, std::set<int>{normal});
}

}  // namespace
