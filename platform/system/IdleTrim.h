#pragma once
// The memory a burst of work freed (a step's scaled views, a resize's) goes
// back to the system once the program has been quiet for a moment. The C
// library keeps freed blocks in its heaps for the next allocation, in each
// thread's arena apart: for a picture viewer tens of megabytes held while the
// user looks. Never in the burst itself, which would give back pages it is
// about to touch again.
#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class IdleTrim {
public:
    // What measures the quiet: Start begins a wait anew, forgetting one under
    // way, and a wait that runs its length out calls over, once.
    class Wait {
    public:
        virtual ~Wait() = default;
        virtual void Start(std::chrono::milliseconds length) = 0;
        virtual bool Waiting() const = 0;
        std::function<void()> over;
    };

    static constexpr std::chrono::milliseconds kQuiet{1000};

    // The event loop's timer, giving the C library's memory back.
    IdleTrim();
    IdleTrim(std::unique_ptr<Wait> wait, std::function<void()> trim);
    IdleTrim(const IdleTrim&) = delete;  // the wait calls back into this one
    IdleTrim& operator=(const IdleTrim&) = delete;

    // Work was just done: the memory is given back once none has been for a
    // second. The wait started anew, nothing more.
    void WorkDone();

    // For tests: what gives the memory back, how long the quiet lasts, and
    // whether a giving back is waiting for it.
    void SetTrimForTests(std::function<void()> trim, std::chrono::milliseconds quiet);
    bool PendingForTests() const { return wait_->Waiting(); }

private:
    std::unique_ptr<Wait> wait_;
    std::function<void()> trim_;
    std::chrono::milliseconds quiet_ = kQuiet;
};

// Gives the C library's free memory back, in every arena (malloc_trim).
void ReturnFreedMemory();

}  // namespace platform
