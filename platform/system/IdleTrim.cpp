#include "IdleTrim.h"

#include <QTimer>
#include <malloc.h>

namespace platform {
namespace {

class TimerWait : public IdleTrim::Wait {
public:
    TimerWait() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { over(); });
    }
    void Start(std::chrono::milliseconds length) override { timer_.start(length); }
    bool Waiting() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

}  // namespace

IdleTrim::IdleTrim() : IdleTrim(std::make_unique<TimerWait>(), ReturnFreedMemory) {}

IdleTrim::IdleTrim(std::unique_ptr<Wait> wait, std::function<void()> trim) : wait_(std::move(wait)), trim_(std::move(trim)) {
    wait_->over = [this] { trim_(); };
}

void IdleTrim::WorkDone() { wait_->Start(quiet_); }

void IdleTrim::SetTrimForTests(std::function<void()> trim, std::chrono::milliseconds quiet) {
    trim_ = std::move(trim);
    quiet_ = quiet;
}

// Besides the heaps' tops, malloc_trim gives back the free pages inside them,
// where a freed scaled view sits between blocks still in use.
void ReturnFreedMemory() { ::malloc_trim(0); }

}  // namespace platform
