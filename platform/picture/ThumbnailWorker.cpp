#include "ThumbnailWorker.h"

#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "../bitmap/BitmapErrors.h"
#include "../system/OwnerWakes.h"
#include "../work/Bands.h"
#include "SweepPace.h"
#include "ThumbnailMaker.h"

namespace platform {
namespace {

// A thumbnail is one small picture's work, so threads side by side pay where
// bands inside one picture do not; half the cores leaves the window and the
// desktop theirs.
constexpr int kMostThreads = 8;

// The kernel's I/O classes (linux/ioprio.h): the idle class reads and writes
// only when no other process has asked the disk for anything.
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioClassIdle = 3;
constexpr int kIoprioClassShift = 13;

std::uint64_t ThreadCpuNs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::uint64_t(t.tv_sec) * 1'000'000'000u + std::uint64_t(t.tv_nsec);
}

std::function<bool()>& CoresBusyForTests() {
    static std::function<bool()> busy;
    return busy;
}

bool& SweepIdleForTests() {
    static bool idle = true;
    return idle;
}

}  // namespace

void ThumbnailWorker::SetCoresBusyForTests(std::function<bool()> busy) { CoresBusyForTests() = std::move(busy); }

void ThumbnailWorker::SetSweepIdleForTests(bool idle) { SweepIdleForTests() = idle; }

int ThumbnailWorker::DefaultThreads() { return std::clamp(QThread::idealThreadCount() / 2, 1, kMostThreads); }

ThumbnailWorker::ThumbnailWorker(ThumbnailCache cache, int threads, Seams seams, QObject* parent)
    : QObject(parent),
      cache_(std::move(cache)),
      seams_(std::move(seams)),
      ownerWake_(std::make_unique<EventFdWake>()),
      answers_(*ownerWake_, [this](Posted&& posted) { Give(posted.first, posted.second); },
               std::size_t(threads > 0 ? threads : DefaultThreads())) {
    qRegisterMetaType<ThumbnailAnswer>();
    if (!seams_.coresBusy) seams_.coresBusy = CoresBusyForTests();
    sweepIdle_ = SweepIdleForTests();
    ownerWake_->Connect([this] { TakeAnswers(); });
    const int count = threads > 0 ? threads : DefaultThreads();
    threads_.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        try {
            threads_.emplace_back([this] { Run(); });
        } catch (...) {
            if (threads_.empty()) throw;  // without a thread no request would ever be answered
            break;
        }
    }
    sweepers_.reserve(slots_.size());
    for (SweepSlot& slot : slots_) {
        try {
            sweepers_.emplace_back([this, &slot] { Sweep(slot); });
        } catch (...) {
            break;  // fewer sweep threads: the sweep is slower, what shows is not
        }
    }
}

ThumbnailWorker::~ThumbnailWorker() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        waiting_.clear();
        waitingAt_.clear();
    }
    wake_.notify_all();
    {
        const std::lock_guard lock(pauseMutex_);
        sweepQuit_.store(true);
    }
    pauseWake_.notify_all();
    // A thread waiting for a room sees the end; no answer is taken after.
    answers_.Close();
    for (SweepSlot& slot : slots_) {
        // One in hand is finished; a thread waiting for a job is told to end.
        int state = slot.state.load();
        while (state != SweepSlot::kGiven && !slot.state.compare_exchange_weak(state, SweepSlot::kQuit)) {}
        slot.state.notify_all();
    }
    for (std::thread& t : threads_) t.join();
    for (std::thread& t : sweepers_) t.join();
}

void ThumbnailWorker::Ask(const std::vector<Request>& requests) {
    {
        const std::lock_guard lock(mutex_);
        for (const Request& r : requests) {
            const Key key{r.path, r.flavour};
            if (const auto swept = sweepWaitingAt_.constFind(key); swept != sweepWaitingAt_.cend()) {
                // Waiting for the sweep: it keeps its ticket, and goes to the
                // window's threads when it is wanted on screen.
                auto node = sweepWaiting_.extract(*swept);
                const Order order{r.priority, nextTicket_++};
                node.key() = order;
                node.mapped().image = node.mapped().image || r.image;
                sweepWaitingAt_.erase(swept);
                if (r.sweep) {
                    sweepWaiting_.insert(std::move(node));
                    sweepWaitingAt_.insert(key, order);
                } else {
                    waiting_.insert(std::move(node));
                    waitingAt_.insert(key, order);
                }
                continue;
            }
            const auto at = waitingAt_.constFind(key);
            if (at != waitingAt_.cend()) {
                // Waiting: it keeps its ticket and takes its new place.
                auto node = waiting_.extract(*at);
                const Order order{r.priority, nextTicket_++};
                node.key() = order;
                node.mapped().image = node.mapped().image || r.image;
                waiting_.insert(std::move(node));
                waitingAt_[key] = order;
                continue;
            }
            if (tickets_.contains(key)) continue;  // in hand: its answer is on its way
            const std::uint64_t ticket = nextTicket_++;
            tickets_.insert(key, ticket);
            const Order order{r.priority, ticket};
            if (r.sweep) {
                sweepWaiting_.emplace(order, Job{key, ticket, r.image});
                sweepWaitingAt_.insert(key, order);
            } else {
                waiting_.emplace(order, Job{key, ticket, r.image});
                waitingAt_.insert(key, order);
            }
        }
    }
    wake_.notify_all();
    FeedSweep();
}

void ThumbnailWorker::Abandon(const QByteArray& path, ThumbnailFlavour flavour) {
    const Key key{path, flavour};
    tickets_.remove(key);
    if (const auto swept = sweepWaitingAt_.constFind(key); swept != sweepWaitingAt_.cend()) {
        sweepWaiting_.erase(*swept);
        sweepWaitingAt_.erase(swept);
        return;
    }
    const std::lock_guard lock(mutex_);
    const auto at = waitingAt_.constFind(key);
    if (at == waitingAt_.cend()) return;
    waiting_.erase(*at);
    waitingAt_.erase(at);
}

void ThumbnailWorker::AbandonAll() {
    tickets_.clear();
    sweepWaiting_.clear();
    sweepWaitingAt_.clear();
    const std::lock_guard lock(mutex_);
    waiting_.clear();
    waitingAt_.clear();
}

void ThumbnailWorker::Hold() {
    sweepHeld_ = true;
    const std::lock_guard lock(mutex_);
    held_ = true;
}

void ThumbnailWorker::Release() {
    {
        const std::lock_guard lock(mutex_);
        held_ = false;
    }
    wake_.notify_all();
    sweepHeld_ = false;
    FeedSweep();
}

void ThumbnailWorker::FeedSweep() {
    for (std::size_t i = 0; i < sweepers_.size(); ++i)
        if (slots_[i].state.load(std::memory_order_acquire) == SweepSlot::kFree) GiveSweep(slots_[i]);
}

void ThumbnailWorker::GiveSweep(SweepSlot& slot) {
    // A slot left free tells its thread nothing is near: it lets its
    // picture's memory go, which it otherwise keeps from job to job.
    if (sweepHeld_ || sweepWaiting_.empty()) {
        if (slot.state.exchange(SweepSlot::kFree, std::memory_order_release) != SweepSlot::kFree) slot.state.notify_one();
        return;
    }
    const auto first = sweepWaiting_.begin();
    slot.job = first->second;
    sweepWaitingAt_.remove(slot.job.key);
    sweepWaiting_.erase(first);
    slot.state.store(SweepSlot::kGiven, std::memory_order_release);
    slot.state.notify_one();
}

void ThumbnailWorker::OpenCache() {
    std::call_once(opened_, [this] {
        cache_.Open();
        // Said once, where the program's other start-up words go: a cache
        // kept private without a word would look like the desktop's own
        // thumbnails forgotten, each run.
        if (!cache_.Usable()) std::fprintf(stderr, "vantrel: %s\n", cache_.Refusal().c_str());
    });
}

void ThumbnailWorker::Sweep(SweepSlot& slot) {
    const pid_t self = pid_t(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, id_t(self), 10);
    CoreWatch watch(sweptNs_);
    QImage work;
    bool idle = false;
    for (;;) {
        int state = slot.state.load(std::memory_order_acquire);
        while (state != SweepSlot::kGiven) {
            if (state == SweepSlot::kQuit || sweepQuit_.load()) return;
            if (state == SweepSlot::kFree) work = QImage();  // nothing near: the memory goes back
            slot.state.wait(state, std::memory_order_acquire);
            state = slot.state.load(std::memory_order_acquire);
        }
        if (!idle) {
            // The cache is opened (when first needed) before the thread goes
            // idle: a thread of the window's waiting for the once would
            // otherwise wait on one the scheduler starves.
            try {
                OpenCache();
            } catch (...) {
                // Work opens it again, or answers the job as failed.
            }
            // Lower from here on, which needs no privilege; the decoder's
            // bands stay on this thread, which must stay one of two.
            if (sweepIdle_) {
                const sched_param none{};
                ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &none);
                ::syscall(SYS_ioprio_set, kIoprioWhoProcess, self, kIoprioClassIdle << kIoprioClassShift);
            }
            work::WorkBandsAlone();
            idle = true;
        }
        // Paused while the machine is busy (or the window holds the worker):
        // looked at again each look, and woken early only to end.
        for (;;) {
            bool busy = false;
            try {
                busy = sweepHeld_.load() || (seams_.coresBusy ? seams_.coresBusy() : watch.Busy());
            } catch (...) {
            }
            if (!busy) break;
            std::unique_lock lock(pauseMutex_);
            if (pauseWake_.wait_for(lock, CoreWatch::kLook, [this] { return sweepQuit_.load(); })) return;
        }
        if (sweepQuit_.load()) return;
        const std::uint64_t start = ThreadCpuNs();
        ThumbnailAnswer answer = Work(slot.job, work);
        sweptNs_.fetch_add(ThreadCpuNs() - start, std::memory_order_relaxed);
        // Kept in the slot, the answer needs no memory to be posted.
        slot.answer = std::move(answer);
        slot.state.store(SweepSlot::kDone, std::memory_order_release);
        Wake();
    }
}

void ThumbnailWorker::Run() {
    // Below the window's own work; the decoder's band threads start from this
    // thread and share its place.
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
    QImage work;  // the decoded picture's memory, kept while there is work
    std::unique_lock lock(mutex_);
    for (;;) {
        if (waiting_.empty() || held_) work = QImage();  // nothing near: the memory goes back
        wake_.wait(lock, [this] { return quit_ || (!held_ && !waiting_.empty()); });
        if (quit_) return;
        const auto first = waiting_.begin();
        const Job job = first->second;
        waitingAt_.remove(job.key);
        waiting_.erase(first);
        lock.unlock();
        Deliver(Work(job, work), job);
        lock.lock();
    }
}

ThumbnailAnswer ThumbnailWorker::Work(const Job& job, QImage& work) noexcept {
    ThumbnailAnswer answer;
    const Key& key = job.key;
    try {
        answer.path = key.path;
        answer.flavour = key.flavour;
        if (seams_.inJob) seams_.inJob(key.path);
        OpenCache();
        const std::optional<ThumbnailSource> source = ThumbnailSource::Of(key.path);
        if (!source) return answer;
        answer.stamp = source->stamp;
        if (!job.image) {
            // Made for the cache alone: with none to keep it there is nothing to make.
            if (!cache_.Usable()) return answer;
            if (cache_.HasFresh(*source, key.flavour)) {
                answer.fromCache = true;
                return answer;
            }
        } else if (std::optional<QImage> cached = cache_.Read(*source, key.flavour)) {
            answer.thumbnail = std::move(*cached);
            answer.fromCache = true;
            return answer;
        }
        if (cache_.HasFailure(*source)) {
            answer.fromCache = true;
            return answer;
        }
        try {
            answer.thumbnail = MakeThumbnail(key.path, LongestSide(key.flavour), work, answer.pictureSize);
        } catch (const bitmap::EInvalidGraphic&) {
            cache_.WriteFailure(*source);
            return answer;
        } catch (const bitmap::EReadError&) {
            // Short of its header's word: a file still being written ends
            // with another size, which the record no longer matches.
            cache_.WriteFailure(*source);
            return answer;
        }
        // Anything else (the file gone, no memory) is this moment's, not the file's.
        if (answer.thumbnail.isNull()) return answer;
        cache_.Write(*source, key.flavour, answer.thumbnail, answer.pictureSize);
        if (!job.image) answer.thumbnail = QImage();
        return answer;
    } catch (...) {
        answer.thumbnail = QImage();
        answer.fromCache = false;
        return answer;
    }
}

void ThumbnailWorker::Deliver(ThumbnailAnswer answer, const Job& job) noexcept {
    // To the owner's thread, where the tickets live. With no memory for the
    // answer's room, one of those kept for the window's threads is waited
    // for, so its owner is never left waiting for it; a worker gone takes its
    // answers with it.
    using Box = work::Answers<Posted>;
    Box::Post(answers_.RoomWhatever(seams_.beforePost), Posted{std::move(answer), job.ticket});
}

void ThumbnailWorker::Wake() noexcept { ownerWake_->Wake(); }

void ThumbnailWorker::Give(const ThumbnailAnswer& answer, std::uint64_t ticket) {
    const Key key{answer.path, answer.flavour};
    const auto at = tickets_.constFind(key);
    if (at == tickets_.cend() || *at != ticket) return;
    tickets_.erase(at);
    Q_EMIT Answered(answer);
}

void ThumbnailWorker::TakeAnswers() {
    answers_.TakeAll();
    std::vector<Posted> swept;
    for (std::size_t i = 0; i < sweepers_.size(); ++i) {
        SweepSlot& slot = slots_[i];
        if (slot.state.load(std::memory_order_acquire) != SweepSlot::kDone) continue;
        swept.emplace_back(std::move(slot.answer), slot.job.ticket);
        // Let go here: what the owner's thread allocated goes back on it.
        slot.answer = ThumbnailAnswer();
        slot.job = Job();
        // The next straight from done, so the thread never sees its slot free between two jobs.
        GiveSweep(slot);
    }
    for (const auto& [answer, ticket] : swept) Give(answer, ticket);
}

}  // namespace platform
