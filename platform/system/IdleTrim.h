#pragma once
// The memory a burst of work freed (a step's scaled views, a resize's) goes
// back to the system once the program has been quiet for a moment. The C
// library keeps freed blocks in its heaps for the next allocation, in each
// thread's arena apart: for a picture viewer tens of megabytes held while the
// user looks. Never in the burst itself, which would give back pages it is
// about to touch again.
#include <QTimer>
#include <chrono>
#include <functional>

namespace platform {

class IdleTrim {
public:
    IdleTrim();

    // Work was just done: the memory is given back once none has been for a
    // second. A timer restarted, nothing more.
    void WorkDone();

    // For tests: what gives the memory back, how long the quiet lasts, and
    // whether a giving back is waiting for it.
    void SetTrimForTests(std::function<void()> trim, std::chrono::milliseconds quiet);
    bool PendingForTests() const { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> trim_;
};

// Gives the C library's free memory back, in every arena (malloc_trim).
void ReturnFreedMemory();

}  // namespace platform
