// When freed memory goes back to the system: a second after the last work,
// never inside a burst of it however long the burst lasts, and once for each
// quiet. Time is the test's own: it passes only when the test says.
#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/system/IdleTrim.h"

namespace {

using std::chrono::milliseconds;
using platform::IdleTrim;

// A wait on the test's clock.
struct TestWait : IdleTrim::Wait {
    explicit TestWait(const milliseconds& clock) : now(clock) {}
    void Start(milliseconds length) override { due = now + length; }
    bool Waiting() const override { return due.has_value(); }
    const milliseconds& now;
    std::optional<milliseconds> due;
};

TEST(IdleTrimRule, FreedMemoryGoesBackASecondAfterTheLastWorkAndNeverInsideABurst) {
    struct Step {
        int at;     // ms on the test's clock
        bool work;  // work is done then, after the trims are counted
        int trims;  // trims by then
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
    } rows[] = {
        {"a second after the work", {{0, true, 0}, {999, false, 0}, {1000, false, 1}}},
        {"a burst: the second counts from its last work",
         {{0, true, 0}, {400, true, 0}, {800, true, 0}, {1000, false, 0}, {1799, false, 0}, {1800, false, 1}}},
        {"a burst longer than a second",
         {{0, true, 0}, {500, true, 0}, {1000, true, 0}, {1500, true, 0}, {2000, true, 0}, {2500, true, 0},
          {3499, false, 0}, {3500, false, 1}}},
        {"once for a quiet, however long", {{0, true, 0}, {1000, false, 1}, {3600000, false, 1}}},
        {"work after a trim waits anew", {{0, true, 0}, {1000, false, 1}, {1500, true, 1}, {2499, false, 1}, {2500, false, 2}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        milliseconds now{0};
        auto owned = std::make_unique<TestWait>(now);
        TestWait& wait = *owned;
        int trims = 0;
        IdleTrim idle(std::move(owned), [&trims] { ++trims; });
        for (const Step& step : row.steps) {
            SCOPED_TRACE(step.at);
            const milliseconds to{step.at};
            if (wait.due && *wait.due <= to) {
                now = *std::exchange(wait.due, std::nullopt);
                wait.over();
            }
            now = to;
            EXPECT_EQ(trims, step.trims);
            if (step.work) idle.WorkDone();
        }
    }
}

}  // namespace
