#pragma once
// The owner's thread woken through Qt's event loop, for the workers of
// platform/work. Made and let go on the owner's thread; a wake that comes
// after is no one's.
#include <QObject>
#include <QSocketNotifier>
#include <atomic>
#include <memory>

#include "platform/work/Answers.h"

namespace platform {

class WakeSignal;

// A queued signal to the owner's thread; several wakes before it arrives make
// one. It needs no event dispatcher yet: one made before the application is,
// the first answers wait in Qt's queue until its loop runs. The signal is
// connected on the owner's thread, so what the call runs was made there: a
// functor queued from the worker would be memory of the worker's, read on the
// owner's thread past a lock of Qt's that the sanitizer cannot see.
class QueuedWake final : public work::OwnerWake {
public:
    QueuedWake();
    ~QueuedWake() override;
    void Wake() noexcept override;

private:
    // Calls queued to it are dropped once it is gone.
    const std::unique_ptr<WakeSignal> signal_;
    std::atomic<bool> queued_{false};
};

// An eventfd the owner's event loop watches: writing it takes no lock and no
// memory, so a thread the scheduler starves can never hold the owner's thread
// (Qt's queue has a lock). Without an eventfd to be had, a QueuedWake.
class EventFdWake final : public work::OwnerWake {
public:
    EventFdWake();
    ~EventFdWake() override;
    void Wake() noexcept override;

private:
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QueuedWake> queued_;  // without an eventfd
};

}  // namespace platform
