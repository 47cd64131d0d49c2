#include "IdleTrim.h"

#include <malloc.h>

namespace platform {

IdleTrim::IdleTrim() : trim_(ReturnFreedMemory) {
    timer_.setSingleShot(true);
    timer_.setInterval(std::chrono::seconds(1));
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { trim_(); });
}

void IdleTrim::WorkDone() { timer_.start(); }

void IdleTrim::SetTrimForTests(std::function<void()> trim, std::chrono::milliseconds quiet) {
    trim_ = std::move(trim);
    timer_.setInterval(quiet);
}

// Besides the heaps' tops, malloc_trim gives back the free pages inside them,
// where a freed scaled view sits between blocks still in use.
void ReturnFreedMemory() { ::malloc_trim(0); }

}  // namespace platform
