#include "ThumbnailWorker.h"

#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "../bitmap/BitmapErrors.h"
#include "ThumbnailMaker.h"

namespace platform {
namespace {

// A thumbnail is one small picture's work, so threads side by side pay where
// bands inside one picture do not; half the cores leaves the window and the
// desktop theirs.
constexpr int kMostThreads = 8;

}  // namespace

int ThumbnailWorker::DefaultThreads() { return std::clamp(QThread::idealThreadCount() / 2, 1, kMostThreads); }

ThumbnailWorker::ThumbnailWorker(ThumbnailCache cache, int threads, QObject* parent)
    : QObject(parent), cache_(std::move(cache)) {
    qRegisterMetaType<ThumbnailAnswer>();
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
}

ThumbnailWorker::~ThumbnailWorker() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        waiting_.clear();
        waitingAt_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void ThumbnailWorker::Ask(const std::vector<Request>& requests) {
    {
        const std::lock_guard lock(mutex_);
        for (const Request& r : requests) {
            const Key key{r.path, r.flavour};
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
            waiting_.emplace(order, Job{key, ticket, r.image});
            waitingAt_.insert(key, order);
        }
    }
    wake_.notify_all();
}

void ThumbnailWorker::Abandon(const QByteArray& path, ThumbnailFlavour flavour) {
    const Key key{path, flavour};
    tickets_.remove(key);
    const std::lock_guard lock(mutex_);
    const auto at = waitingAt_.constFind(key);
    if (at == waitingAt_.cend()) return;
    waiting_.erase(*at);
    waitingAt_.erase(at);
}

void ThumbnailWorker::AbandonAll() {
    tickets_.clear();
    const std::lock_guard lock(mutex_);
    waiting_.clear();
    waitingAt_.clear();
}

void ThumbnailWorker::Hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
}

void ThumbnailWorker::Release() {
    {
        const std::lock_guard lock(mutex_);
        held_ = false;
    }
    wake_.notify_all();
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
        Deliver(Work(job, work), job.ticket);
        lock.lock();
    }
}

ThumbnailAnswer ThumbnailWorker::Work(const Job& job, QImage& work) noexcept {
    ThumbnailAnswer answer;
    const Key& key = job.key;
    try {
        answer.path = key.path;
        answer.flavour = key.flavour;
        std::call_once(opened_, [this] {
            cache_.Open();
            // Said once, where the program's other start-up words go: a cache
            // kept private without a word would look like the desktop's own
            // thumbnails forgotten, each run.
            if (!cache_.Usable()) std::fprintf(stderr, "vantrel: %s\n", cache_.Refusal().c_str());
        });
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

void ThumbnailWorker::Deliver(ThumbnailAnswer answer, std::uint64_t ticket) {
    // To the owner's thread, where the tickets live; a worker gone takes its
    // answers with it.
    {
        const std::lock_guard lock(answeredMutex_);
        answered_.emplace_back(std::move(answer), ticket);
    }
    QMetaObject::invokeMethod(this, "TakeAnswers", Qt::QueuedConnection);
}

void ThumbnailWorker::TakeAnswers() {
    std::vector<std::pair<ThumbnailAnswer, std::uint64_t>> answers;
    {
        const std::lock_guard lock(answeredMutex_);
        answers.swap(answered_);
    }
    for (const auto& [answer, ticket] : answers) {
        const Key key{answer.path, answer.flavour};
        const auto at = tickets_.constFind(key);
        if (at == tickets_.cend() || *at != ticket) continue;
        tickets_.erase(at);
        Q_EMIT Answered(answer);
    }
}

}  // namespace platform
