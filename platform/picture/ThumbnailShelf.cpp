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
    QHash<QByteArray, int> now;
    now.reserve(qsizetype(paths.size()));
    for (std::size_t i = 0; i < paths.size(); ++i) now.insert(paths[i], int(i));
    // Scrolled away before it was made: the worker need not make it.
    for (auto it = asked_.begin(); it != asked_.end();) {
        if (now.contains(*it)) {
            ++it;
            continue;
        }
        worker_.Abandon(*it, flavour_);
        // Held too, it was asked again for a change: what is held is of the file before.
        if (const auto held = at_.find(*it); held != at_.end()) Drop(held);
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
        requests.push_back({*path, flavour_, kSweepPriority, false, true});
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
    // Held and asked again: the file changed, and this is of it as it is now.
    if (const auto held = at_.find(answer.path); held != at_.end()) Drop(held);
    entries_.push_front({answer.path, answer.thumbnail, answer.thumbnail.isNull(), answer.stamp});
    at_.insert(answer.path, entries_.begin());
    bytes_ += std::size_t(answer.thumbnail.sizeInBytes());
    Trim();
    Q_EMIT Arrived(answer.path);
    SweepMore();
}

void ThumbnailShelf::Recheck(const std::vector<QByteArray>& paths) {
    std::vector<ThumbnailWorker::Request> requests;
    for (const QByteArray& path : paths) {
        const auto held = at_.find(path);
        const bool stale = held != at_.end() && ThumbnailStampOf(path) != (*held)->stamp;
        const bool coming = asked_.contains(path);
        if (!stale && !coming) continue;
        // Wanted, the one held is drawn until the new one takes its place.
        const auto wanted = wanted_.constFind(path);
        if (wanted == wanted_.cend()) {
            if (stale) Drop(held);
            continue;
        }
        if (coming) worker_.Abandon(path, flavour_);
        requests.push_back({path, flavour_, *wanted});
        asked_.insert(path);
    }
    if (!requests.empty()) worker_.Ask(requests);
}

void ThumbnailShelf::RecheckAll() {
    std::vector<QByteArray> paths;
    paths.reserve(std::size_t(at_.size() + asked_.size()));
    for (auto it = at_.cbegin(); it != at_.cend(); ++it) paths.push_back(it.key());
    for (const QByteArray& path : std::as_const(asked_))
        if (!at_.contains(path)) paths.push_back(path);
    Recheck(paths);
}

void ThumbnailShelf::Drop(QHash<QByteArray, Shelf::iterator>::iterator held) {
    bytes_ -= std::size_t((*held)->image.sizeInBytes());
    entries_.erase(*held);
    at_.erase(held);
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
