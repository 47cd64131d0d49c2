/*
 * Carries a worker's wake over to OnOwner() on the owner's thread. Normally Wake() adds to an
 * eventfd that a socket notifier watches; when none could be opened, the wake goes through a
 * queued signal instead. Wakes that pile up before the event loop runs end in one OnOwner() call.
 */
#include "OwnerWakes.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

class WakeSignal : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void Woken();
};

QueuedWake::QueuedWake() : signal_(std::make_unique<WakeSignal>()) {
    QObject::connect(
        signal_.get(), &WakeSignal::Woken, signal_.get(),
        [this] {
            // Cleared before OnOwner() runs, so a wake that comes during the call queues another
            // one.
            queued_ = false;
            OnOwner();
        },
        Qt::QueuedConnection);
}

QueuedWake::~QueuedWake() = default;

void QueuedWake::Wake() noexcept {
    if (queued_.exchange(true)) return;  // the call on its way takes this answer too
    try {
        Q_EMIT signal_->Woken();
    } catch (...) {
        // No memory for the call: the next wake tries again.
        queued_ = false;
    }
}

EventFdWake::EventFdWake() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) {
        queued_ = std::make_unique<QueuedWake>();
        queued_->Connect([this] { OnOwner(); });
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        // The read takes the whole count and zeroes it: three wakes read as 3 and make one call.
        // Left unread, the descriptor would keep the notifier firing.
        std::uint64_t count = 0;
        (void)!::read(fd_, &count, sizeof count);
        OnOwner();
    });
}

EventFdWake::~EventFdWake() {
    // The notifier must go before the descriptor it watches is closed.
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

void EventFdWake::Wake() noexcept {
    if (queued_) {
        queued_->Wake();
        return;
    }
    const std::uint64_t one = 1;
    (void)!::write(fd_, &one, sizeof one);
}

}  // namespace platform

#include "OwnerWakes.moc"
