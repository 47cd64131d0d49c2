#include "ThumbnailShelf.h"

#include <limits>
#include <utility>

namespace platform {
namespace {

// Failed entries weigh next to nothing: their number is bounded too.
constexpr std::size_t kMostEntries = 4096;
// Below every priority a wanted thumbnail is asked at (its place in the
// order wanted): the sweep never delays what shows.
constexpr int kSweepPriority = std::numeric_limits<int>::max();

}  // namespace

ThumbnailShelf::ThumbnailShelf(ThumbnailCache cache, std::size_t budget, int threads, QObject* parent)
    : QObject(parent), worker_(std::move(cache), threads), budget_(budget) {
    connect(&worker_, &ThumbnailWorker::Answered, this, &ThumbnailShelf::Answered);
}

ThumbnailShelf::~ThumbnailShelf() = default;

void ThumbnailShelf::Clear() {
    worker_.AbandonAll();
    asked_.clear();
    swept_.clear();
    entries_.clear();
    at_.clear();
    bytes_ = 0;
}

void ThumbnailShelf::Want(const std::vector<QByteArray>& paths, ThumbnailFlavour flavour) {
    if (flavour != flavour_) {
        Clear();
        flavour_ = flavour;
    }
    QSet<QByteArray> now;
    now.reserve(qsizetype(paths.size()));
    for (const QByteArray& path : paths) now.insert(path);
    // Scrolled away before it was made: the worker need not make it.
    for (auto it = asked_.begin(); it != asked_.end();) {
        if (now.contains(*it)) {
            ++it;
            continue;
        }
        worker_.Abandon(*it, flavour_);
        it = asked_.erase(it);
    }
    if (paths.empty()) {
        // Hidden: the sweep stops too; what is in hand finishes, unanswered.
        for (const QByteArray& path : std::as_const(swept_)) worker_.Abandon(path, flavour_);
        swept_.clear();
    }
    std::vector<ThumbnailWorker::Request> requests;
    // The most urgent ends up first on the shelf: walked from the least.
    for (std::size_t i = paths.size(); i-- > 0;) {
        const QByteArray& path = paths[i];
        const auto held = at_.constFind(path);
        if (held != at_.cend()) {
            entries_.splice(entries_.begin(), entries_, *held);
            continue;
        }
        // Asked for the cache alone, it is asked anew for its picture; a
        // waiting one asked again takes its new place in the order.
        if (swept_.remove(path)) worker_.Abandon(path, flavour_);
        requests.push_back({path, flavour_, int(i)});
        asked_.insert(path);
    }
    wanted_ = std::move(now);
    if (!requests.empty()) worker_.Ask(requests);
    Trim();
    SweepMore();
}

void ThumbnailShelf::SetSweep(SweepSource next) {
    sweep_ = std::move(next);
    SweepMore();
}

void ThumbnailShelf::SweepMore() {
    // Only once what is wanted is in, and never while nothing is.
    if (!sweep_ || wanted_.isEmpty() || !asked_.isEmpty()) return;
    std::vector<ThumbnailWorker::Request> requests;
    while (std::size_t(swept_.size()) < SweepBound()) {
        const std::optional<QByteArray> path = sweep_();
        if (!path) break;
        // One held was made (or found) already.
        if (at_.contains(*path) || swept_.contains(*path)) continue;
        requests.push_back({*path, flavour_, kSweepPriority, false});
        swept_.insert(*path);
    }
    if (!requests.empty()) worker_.Ask(requests);
}

ThumbnailShelf::Held ThumbnailShelf::Find(const QByteArray& path) const {
    const auto held = at_.constFind(path);
    if (held == at_.cend()) return {};
    const Entry& entry = **held;
    return {entry.failed ? nullptr : &entry.image, entry.failed};
}

void ThumbnailShelf::Answered(const ThumbnailAnswer& answer) {
    if (answer.flavour != flavour_) return;
    if (swept_.remove(answer.path)) {
        Q_EMIT Swept(answer.path);
        SweepMore();
        return;
    }
    if (!asked_.remove(answer.path)) return;
    if (!at_.contains(answer.path)) {
        entries_.push_front({answer.path, answer.thumbnail, answer.thumbnail.isNull()});
        at_.insert(answer.path, entries_.begin());
        bytes_ += std::size_t(answer.thumbnail.sizeInBytes());
        Trim();
        Q_EMIT Arrived(answer.path);
    }
    SweepMore();
}

void ThumbnailShelf::Trim() {
    // The wanted ones are at the front: the ones let go are the least
    // recently wanted, and never one wanted now.
    while (!entries_.empty() && (bytes_ > budget_ || entries_.size() > kMostEntries)) {
        const Entry& last = entries_.back();
        if (wanted_.contains(last.path)) break;
        bytes_ -= std::size_t(last.image.sizeInBytes());
        at_.remove(last.path);
        entries_.pop_back();
    }
}

}  // namespace platform
