// The worker every owner's thread hands its work to: answers on the owner's
// thread, questions forgotten, the three ways of ending, a promise kept by
// another thread, and rooms for answers refused memory.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/work/Worker.h"

namespace {

using namespace std::chrono_literals;
constexpr auto kDeadline = 10s;

// The owner's thread is the test's: a wake is counted, and Pump runs what it
// connected, as an event loop would.
class PumpedWake final : public work::OwnerWake {
public:
    void Wake() noexcept override {
        {
            const std::lock_guard lock(mutex_);
            ++wakes_;
        }
        woken_.notify_all();
    }
    // Waits for a wake not yet pumped and runs the owner's side; false at the deadline.
    bool Pump() {
        {
            std::unique_lock lock(mutex_);
            if (!woken_.wait_for(lock, kDeadline, [this] { return wakes_ > pumped_; })) return false;
            pumped_ = wakes_;
        }
        OnOwner();
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable woken_;
    int wakes_ = 0;
    int pumped_ = 0;
};

// A gate a job waits at until the test opens it, and a mark that it is there.
struct Gate {
    void Arrive() {
        std::unique_lock lock(mutex);
        ++arrived;
        changed.notify_all();
        changed.wait_for(lock, kDeadline, [this] { return open; });
    }
    bool WaitArrived(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kDeadline, [&] { return arrived >= count; });
    }
    void Open() {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    bool open = false;
};

struct Answer {
    std::string text;
    bool abandoned = false;
    bool ending = false;
};

using StringWorker = work::Worker<std::string, Answer>;

// A worker whose jobs wait at the gate when their text says so, and answers taken on the test's thread.
struct Owner {
    explicit Owner(work::WorkerOptions options = {}) {
        auto wake = std::make_unique<PumpedWake>();
        pump = wake.get();
        worker = std::make_unique<StringWorker>(
            options, std::move(wake),
            [this](std::string& job, const work::Ticket& ticket) {
                {
                    const std::lock_guard lock(mutex);
                    ran.push_back(job);
                }
                if (job == "throw") throw std::runtime_error("refused");
                if (job.starts_with("gate")) gate.Arrive();
                Answer answer{job, ticket.Abandoned(), ticket.Ending()};
                const std::lock_guard lock(mutex);
                seen.push_back(answer);
                return answer;
            },
            [this](Answer&& answer) {
                EXPECT_EQ(std::this_thread::get_id(), owner) << "answered off the owner's thread";
                taken.push_back(std::move(answer));
            });
    }
    std::vector<std::string> Ran() {
        const std::lock_guard lock(mutex);
        return ran;
    }
    std::vector<std::string> Taken() const {
        std::vector<std::string> texts;
        for (const Answer& a : taken) texts.push_back(a.text);
        return texts;
    }

    const std::thread::id owner = std::this_thread::get_id();
    Gate gate;
    std::mutex mutex;
    std::vector<std::string> ran;
    std::vector<Answer> seen;  // as each job ended
    std::vector<Answer> taken;
    PumpedWake* pump = nullptr;
    std::unique_ptr<StringWorker> worker;
};

TEST(Worker, AnswersRunOnTheOwnersThreadInTheOrderAsked) {
    Owner o;
    for (const char* job : {"one", "two", "three"}) o.worker->Ask(job);
    EXPECT_EQ(o.worker->Outstanding(), 3u);
    while (o.taken.size() < 3) ASSERT_TRUE(o.pump->Pump());
    EXPECT_EQ(o.Taken(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(o.worker->Outstanding(), 0u);
}

TEST(Worker, AJobThatThrowsIsAnsweredEmptyAndTheWorkGoesOn) {
    Owner o;
    o.worker->Ask("throw");
    o.worker->Ask("after");
    o.worker->WaitIdle();
    EXPECT_EQ(o.Taken(), (std::vector<std::string>{"", "after"}));
}

TEST(Worker, WhatIsForgottenIsNeverAnsweredAndTheJobInHandIsToldSo) {
    Owner o;
    o.worker->Ask("gate held");
    ASSERT_TRUE(o.gate.WaitArrived(1));
    o.worker->Ask("waiting");
    o.worker->Forget();
    EXPECT_EQ(o.worker->Outstanding(), 0u);
    o.worker->Ask("asked after");
    o.gate.Open();
    o.worker->WaitIdle();
    // The one waiting never ran; the one in hand saw it was let go, and its answer was dropped.
    EXPECT_EQ(o.Ran(), (std::vector<std::string>{"gate held", "asked after"}));
    EXPECT_EQ(o.Taken(), (std::vector<std::string>{"asked after"}));
    EXPECT_FALSE(o.taken.front().abandoned);
}

TEST(Worker, TheLatestOnlyReplacesTheJobWaitingButAnswersTheOneInHand) {
    Owner o({.atEnd = work::AtEnd::FinishInHand, .latestOnly = true, .nice = {}, .startAtOnce = false});
    o.worker->Ask("gate first");
    ASSERT_TRUE(o.gate.WaitArrived(1));
    o.worker->Ask("second");
    o.worker->Ask("third");
    EXPECT_EQ(o.worker->Outstanding(), 3u);
    o.gate.Open();
    o.worker->WaitIdle();
    EXPECT_EQ(o.Ran(), (std::vector<std::string>{"gate first", "third"}));
    EXPECT_EQ(o.Taken(), (std::vector<std::string>{"gate first", "third"}));
    EXPECT_EQ(o.worker->Outstanding(), 0u);
}

// How each ending treats the job in hand and the one waiting; no answer is taken after.
TEST(Worker, EachEndingDoesWhatItSaysWithTheJobInHandAndThoseWaiting) {
    struct Row {
        const char* name;
        work::AtEnd atEnd;
        bool inHandAbandoned;
        bool waitingRuns;
    };
    for (const Row& row : {Row{"abandon", work::AtEnd::Abandon, true, false},
                           Row{"finish in hand", work::AtEnd::FinishInHand, false, false},
                           Row{"finish all", work::AtEnd::FinishAll, false, true}}) {
        SCOPED_TRACE(row.name);
        Owner o({.atEnd = row.atEnd, .latestOnly = false, .nice = {}, .startAtOnce = false});
        o.worker->Ask("gate in hand");
        ASSERT_TRUE(o.gate.WaitArrived(1));
        o.worker->Ask("waiting");
        // The gate opens once the worker is ending, so the job in hand sees its end.
        std::thread opener([&o, worker = o.worker.get()] {
            while (!worker->Ending()) std::this_thread::yield();
            o.gate.Open();
        });
        o.worker.reset();
        opener.join();
        EXPECT_TRUE(o.taken.empty()) << "an answer taken after the end";
        const std::vector<std::string> ran = o.Ran();
        EXPECT_EQ(ran, row.waitingRuns ? (std::vector<std::string>{"gate in hand", "waiting"})
                                       : (std::vector<std::string>{"gate in hand"}));
        const std::lock_guard lock(o.mutex);
        ASSERT_FALSE(o.seen.empty());
        EXPECT_EQ(o.seen.front().abandoned, row.inHandAbandoned);
        EXPECT_TRUE(o.seen.front().ending);
    }
}

TEST(Worker, APromiseKeptByAnotherThreadIsAnsweredAsTheWorkersAreAndForgottenAlike) {
    Owner o;
    StringWorker::Promise kept = o.worker->Promised();
    std::thread([&kept] { kept.Keep(Answer{"from elsewhere"}); }).join();
    o.worker->WaitIdle();
    EXPECT_EQ(o.Taken(), (std::vector<std::string>{"from elsewhere"}));

    StringWorker::Promise forgotten = o.worker->Promised();
    o.worker->Forget();
    EXPECT_TRUE(forgotten.GetTicket().Abandoned());
    std::thread([&forgotten] { forgotten.Keep(Answer{"too late"}); }).join();
    { StringWorker::Promise letGo = o.worker->Promised(); }  // answers nothing, and is waited for no more
    o.worker->WaitIdle();
    EXPECT_EQ(o.Taken(), (std::vector<std::string>{"from elsewhere"}));

    // One that outlives its worker answers no one.
    StringWorker::Promise late = o.worker->Promised();
    o.worker.reset();
    EXPECT_TRUE(late.GetTicket().Ending());
    late.Keep(Answer{"after the end"});
    EXPECT_EQ(o.taken.size(), 1u);
}

TEST(Answers, ARoomRefusedMemoryIsOneKeptAndWaitsForTheOwnerToGiveOneBack) {
    PumpedWake wake;
    std::vector<int> taken;
    work::Answers<int> answers(wake, [&](int&& a) { taken.push_back(a); }, 1);
    wake.Connect([&] { answers.TakeAll(); });
    const auto refused = [] { throw std::bad_alloc(); };
    auto first = answers.RoomWhatever(refused);
    ASSERT_TRUE(first);
    std::atomic<bool> second{false};
    std::thread poster([&] {
        auto room = answers.RoomWhatever(refused);  // the one kept is in use: waits for it back
        second = true;
        work::Answers<int>::Post(std::move(room), 2);
    });
    work::Answers<int>::Post(std::move(first), 1);
    ASSERT_TRUE(wake.Pump());
    poster.join();
    EXPECT_TRUE(second);
    while (taken.size() < 2) ASSERT_TRUE(wake.Pump());
    EXPECT_EQ(taken, (std::vector<int>{1, 2}));

    // With the owner gone, no thread waits for a room, and what is posted goes nowhere.
    auto kept = answers.RoomWhatever(refused);
    std::thread waiter([&] { EXPECT_FALSE(answers.RoomWhatever(refused)); });
    answers.Close();
    waiter.join();
    work::Answers<int>::Post(std::move(kept), 3);
    EXPECT_EQ(taken.size(), 2u);
}

}  // namespace
