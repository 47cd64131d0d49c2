#pragma once
// One owner's work on a thread of its own: the owner asks questions (jobs),
// the thread works them one at a time in the order asked, and each answer runs
// on the owner's thread through the owner's typed callback, once the owner's
// wake brings it there. Whatever the owner forgets is never answered: a job
// still waiting is dropped, one in hand is told so through its Ticket, and its
// answer, if it comes, is dropped where the answers are taken. How the worker
// ends is one of its options. No exception leaves the thread: a job that
// throws is answered with an Answer{}. Plain C++: the owner's wake says how
// its thread is reached.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "Answers.h"

namespace work {

// What a worker does with the work asked for when its owner lets it go.
enum class AtEnd {
    Abandon,       // what waits is dropped, the job in hand told to stop (Ticket::Abandoned)
    FinishInHand,  // what waits is dropped, the job in hand finished
    FinishAll,     // every job asked for is done
};

struct WorkerOptions {
    AtEnd atEnd = AtEnd::FinishInHand;
    // A job asked replaces the one waiting, which is never answered: the owner
    // wants only the latest.
    bool latestOnly = false;
    // The thread's nice value; none: the process's.
    std::optional<int> nice;
    // The thread made with the worker; else with the first job.
    bool startAtOnce = false;
};

// Sets this thread's nice value (not the process's).
void SetThreadNice(int nice) noexcept;

// What a job may ask of its worker as it runs; safe on any thread.
class Ticket {
public:
    // The owner no longer wants this answer (or the worker abandons its work as it ends).
    bool Abandoned() const noexcept {
        if (!state_) return true;
        return question_ <= state_->forgotten.load(std::memory_order_relaxed) ||
               state_->abandonAll.load(std::memory_order_relaxed);
    }
    // The owner is going: set once its worker begins to end, whatever its AtEnd.
    bool Ending() const noexcept { return !state_ || state_->ending.load(std::memory_order_relaxed); }
    // Ending's flag itself, for work that looks at a flag.
    const std::atomic<bool>& EndingFlag() const noexcept { return state_->ending; }

    struct State {
        std::atomic<std::uint64_t> forgotten{0};  // every question up to this one
        std::atomic<bool> abandonAll{false};
        std::atomic<bool> ending{false};
        // Answers promised by other threads (Promise), not yet given or let go.
        std::mutex mutex;
        std::condition_variable changed;
        int promised = 0;
    };
    Ticket(std::shared_ptr<const State> state, std::uint64_t question)
        : state_(std::move(state)), question_(question) {}

private:
    std::shared_ptr<const State> state_;
    std::uint64_t question_;
};

template <class Job, class Answer>
class Worker {
    struct Numbered {
        std::uint64_t question = 0;
        Answer answer;
    };
    using Box = Answers<Numbered>;

public:
    using Do = std::function<Answer(Job&, const Ticket&)>;
    using Take = std::function<void(Answer&&)>;

    // An answer another thread than the worker's gives to the same owner, as
    // an answer to a question of its own: forgotten as the worker's are. Let
    // go unanswered, it answers nothing.
    class Promise {
    public:
        Promise() = default;
        Promise(Promise&&) noexcept = default;
        Promise& operator=(Promise&& other) noexcept {
            if (this != &other) {
                LetGo();
                state_ = std::move(other.state_);
                room_ = std::move(other.room_);
                question_ = other.question_;
            }
            return *this;
        }
        ~Promise() { LetGo(); }

        // Empty for a promise already kept or never made.
        Ticket GetTicket() const { return Ticket(state_, question_); }
        explicit operator bool() const { return bool(state_); }
        void Keep(Answer&& answer) noexcept {
            if (!state_) return;
            Box::Post(std::move(room_), Numbered{question_, std::move(answer)});
            LetGo();
        }

    private:
        friend Worker;
        void LetGo() noexcept {
            if (!state_) return;
            const std::shared_ptr<Ticket::State> state = std::move(state_);
            room_ = {};
            {
                const std::lock_guard lock(state->mutex);
                --state->promised;
            }
            state->changed.notify_all();
        }
        std::shared_ptr<Ticket::State> state_;
        typename Box::Room room_;
        std::uint64_t question_ = 0;
    };

    // On the owner's thread, which is the one wake reaches.
    Worker(WorkerOptions options, std::unique_ptr<OwnerWake> wake, Do work, Take take)
        : options_(options),
          work_(std::move(work)),
          take_(std::move(take)),
          wake_(std::move(wake)),
          box_(*wake_, [this](Numbered&& numbered) { Receive(std::move(numbered)); }) {
        wake_->Connect([this] { TakeAnswers(); });
        if (options_.startAtOnce) thread_ = std::thread([this] { Run(); });
    }
    ~Worker() {
        state_->ending = true;
        if (options_.atEnd == AtEnd::Abandon) state_->abandonAll = true;
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
            if (options_.atEnd != AtEnd::FinishAll) waiting_.clear();
        }
        wake_thread_.notify_all();
        if (thread_.joinable()) thread_.join();
        // No answer is taken after this, a promise's included.
        box_.Close();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // On the owner's thread; throws (and asks nothing) when there is no
    // memory for the job or no thread for the worker. Returns the question's number.
    std::uint64_t Ask(Job job) {
        Asked asked{asked_ + 1, std::move(job), box_.MakeRoom()};
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        {
            const std::lock_guard lock(mutex_);
            if (options_.latestOnly) waiting_.clear();
            waiting_.push_back(std::move(asked));
        }
        ++asked_;
        wake_thread_.notify_one();
        return asked_;
    }
    // On the owner's thread: a question another thread answers.
    Promise Promised() {
        Promise promise;
        promise.room_ = box_.MakeRoom();
        promise.question_ = ++asked_;
        promise.state_ = state_;
        const std::lock_guard lock(state_->mutex);
        ++state_->promised;
        return promise;
    }
    // On the owner's thread: nothing asked until now is answered.
    void Forget() {
        state_->forgotten.store(asked_, std::memory_order_relaxed);
        const std::lock_guard lock(mutex_);
        waiting_.clear();
    }
    // On the owner's thread: the answers in, through take. The owner's wake
    // runs it too.
    void TakeAnswers() { box_.TakeAll(); }
    // On the owner's thread, for tests and benchmarks: returns once every
    // question asked is answered (or dropped), with the answers taken.
    void WaitIdle() {
        {
            std::unique_lock lock(mutex_);
            idle_.wait(lock, [this] { return waiting_.empty() && !inHand_; });
        }
        {
            std::unique_lock lock(state_->mutex);
            state_->changed.wait(lock, [this] { return state_->promised == 0; });
        }
        TakeAnswers();
    }
    // On the owner's thread: questions asked and neither answered nor forgotten.
    std::uint64_t Outstanding() const {
        const std::uint64_t settled = std::max(answered_, state_->forgotten.load(std::memory_order_relaxed));
        return asked_ > settled ? asked_ - settled : 0;
    }
    // Whether the owner is going; safe on any thread.
    bool Ending() const noexcept { return state_->ending.load(std::memory_order_relaxed); }

private:
    struct Asked {
        std::uint64_t question = 0;
        Job job;
        typename Box::Room room;
    };

    void Receive(Numbered&& numbered) {
        if (numbered.question > answered_) answered_ = numbered.question;
        if (numbered.question <= state_->forgotten.load(std::memory_order_relaxed)) return;
        take_(std::move(numbered.answer));
    }

    void Run() noexcept {
        if (options_.nice) SetThreadNice(*options_.nice);
        for (;;) {
            std::optional<Asked> asked;
            {
                std::unique_lock lock(mutex_);
                inHand_ = false;
                idle_.notify_all();
                wake_thread_.wait(lock, [this] { return quit_ || !waiting_.empty(); });
                if (waiting_.empty()) return;  // ending, with nothing left to do
                asked.emplace(std::move(waiting_.front()));
                waiting_.pop_front();
                inHand_ = true;
            }
            const Ticket ticket(state_, asked->question);
            Answer answer{};
            try {
                answer = work_(asked->job, ticket);
            } catch (...) {
                answer = Answer{};
            }
            // The job's memory goes back before its answer reaches the owner.
            const std::uint64_t question = asked->question;
            typename Box::Room room = std::move(asked->room);
            asked.reset();
            Box::Post(std::move(room), Numbered{question, std::move(answer)});
        }
    }

    const WorkerOptions options_;
    const Do work_;
    const Take take_;
    const std::shared_ptr<Ticket::State> state_ = std::make_shared<Ticket::State>();
    // The owner's thread's alone.
    std::uint64_t asked_ = 0;     // the last question's number
    std::uint64_t answered_ = 0;  // the last question whose answer came in
    const std::unique_ptr<OwnerWake> wake_;
    Box box_;

    // Between the owner's thread and the worker's.
    std::mutex mutex_;
    std::condition_variable wake_thread_;
    std::condition_variable idle_;
    std::deque<Asked> waiting_;
    bool inHand_ = false;
    bool quit_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace work
