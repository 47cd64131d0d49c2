#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <new>
#include <stdexcept>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/work/Bands.h"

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
    work::RunBands(bands, rows, [&](int band, int from, int to) {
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

// A thread that must stay one (the thumbnails' sweep, at the idle priority)
// works every band itself from then on; another thread still has its crew.
TEST(BandsTest, AThreadThatWorksAloneLendsNoBandToACrew) {
    std::set<pid_t> alone;
    pid_t self = 0;
    std::thread sweeper([&] {
        self = gettid();
        work::WorkBandsAlone();
        for (int i = 0; i < 3; ++i) {
            const Seen seen = RunWatched(4, 400);
            alone.insert(seen.threads.begin(), seen.threads.end());
        }
    });
    sweeper.join();
    EXPECT_EQ(alone, std::set<pid_t>{self});
    EXPECT_EQ(RunWatched(4, 400).threads.size(), 4u);
}

// A band that throws ends only itself: the other bands, on the caller's
// thread and on the crew's, run to their end before the first band's
// exception (in band order) reaches the caller, and the crew serves the next
// call as ever. Each thrower in turn: band 0 is the caller's own thread.
TEST(BandsTest, AThrowingBandReachesTheCallerOnlyOnceEveryBandHasEnded) {
    constexpr int kBands = 4;
    for (int thrower = 0; thrower < kBands; ++thrower) {
        SCOPED_TRACE(testing::Message() << "band " << thrower << " throws");
        std::atomic<int> ended = 0;
        const auto throwing = [&](int band, int, int) {
            if (band == thrower) throw std::runtime_error("band " + std::to_string(band));
            if (band == kBands - 1) throw std::bad_alloc();  // a later one: not what the caller sees
            ++ended;
        };
        int endedWhenCaught = -1;
        std::string caught;
        try {
            work::RunBands(kBands, 400, throwing);
        } catch (const std::runtime_error& e) {
            endedWhenCaught = ended;
            caught = e.what();
        } catch (const std::bad_alloc&) {
            endedWhenCaught = ended;
            caught = "bad_alloc";
        }
        const int others = thrower == kBands - 1 ? kBands - 1 : kBands - 2;
        EXPECT_EQ(endedWhenCaught, others);
        EXPECT_EQ(caught, "band " + std::to_string(thrower));

        const Seen after = RunWatched(kBands, 400);
        EXPECT_EQ(after.runs, std::vector<int>(kBands, 1));
        EXPECT_EQ(after.threads.size(), std::size_t(kBands));
    }
}

// Two callers at one priority share its crew; the one that finds it busy works
// its bands itself and never waits for the other's. Here the first caller's
// bands wait for the second caller to finish: were the second to wait for the
// crew, neither would.
TEST(BandsTest, ACallerThatFindsItsCrewBusyWorksAloneWithoutWaiting) {
    std::promise<Seen> second;
    std::future<Seen> secondDone = second.get_future();
    std::thread other;
    std::atomic<bool> waited = false;
    work::RunBands(4, 400, [&](int band, int, int) {
        if (band != 0) return;
        other = std::thread([&] { second.set_value(RunWatched(4, 400)); });
        waited = secondDone.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    });
    other.join();
    ASSERT_TRUE(waited);
    const Seen alone = secondDone.get();
    EXPECT_EQ(alone.runs, std::vector<int>(4, 1));
    EXPECT_EQ(alone.threads.size(), std::size_t(1));
}

}  // namespace
