#pragma once
// The thumbnails a gallery holds in memory: those it wants now (what shows
// and a screenful either side), asked of the worker in the gallery's order,
// and of the rest only the most recently wanted, up to a budget; the memory
// held is bounded whatever the folder's size. A thumbnail no longer wanted
// before it was made is abandoned. While something is wanted and all of it
// is in, the rest of the folder is swept into the shared cache, a few at a
// time on the worker's sweeping threads (idle priority, paused while the
// machine is busy), and none of those is held. Everything here
// is the owner's thread's; the worker's answers come to it as queued signals.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <memory>
#include <vector>

#include "ThumbnailWorker.h"

namespace platform {

class ThumbnailShelf : public QObject {
    Q_OBJECT
public:
    // threads 0: the worker's default. budget: the bytes kept beyond those wanted.
    explicit ThumbnailShelf(ThumbnailCache cache, std::size_t budget = kDefaultBudget, int threads = 0,
                            QObject* parent = nullptr);
    ~ThumbnailShelf() override;
    static constexpr std::size_t kDefaultBudget = std::size_t(32) << 20;

    // The pictures wanted now (absolute paths), the most urgent first, at
    // flavour; those wanted before and not now are let go when still coming.
    // Another flavour lets every thumbnail of the old one go. None: nothing
    // is wanted (the gallery is hidden) and the worker rests.
    void Want(const std::vector<QByteArray>& paths, ThumbnailFlavour flavour);

    struct Held {
        const QImage* image = nullptr;  // null: not here (yet)
        bool failed = false;            // the picture could not be had
    };
    Held Find(const QByteArray& path) const;

    // These files may have changed (written again, replaced): a thumbnail
    // held of one that no longer stands as it did is let go, and made anew
    // while wanted; one on its way may be of the file before, and is asked
    // again. What was held shows until the new one arrives.
    void Recheck(const std::vector<QByteArray>& paths);
    // The same for everything held or on its way.
    void RecheckAll();

    // The sweep's source: the next picture to make into the cache (absolute
    // path), none while there is nothing more to sweep; asked again after
    // each Want. A path asked of it is the owner's to count as swept.
    using SweepSource = std::function<std::optional<QByteArray>()>;
    void SetSweep(SweepSource next);
    // The sweep's requests outstanding at once, at most: enough to keep
    // every thread busy, never the whole folder queued.
    std::size_t SweepBound() const { return std::size_t(2 * worker_.SweepThreads()); }

    // While held, the worker starts nothing new (the window loads its own picture).
    void Hold() { worker_.Hold(); }
    void Release() { worker_.Release(); }

    // What is held, for tests and benchmarks.
    std::size_t Count() const { return entries_.size(); }
    std::size_t Bytes() const { return bytes_; }
    int Outstanding() const { return worker_.Outstanding(); }

Q_SIGNALS:
    // A thumbnail of path came in (or its failure): the gallery draws it.
    void Arrived(const QByteArray& path);
    // One of the sweep's was answered: its thumbnail is in the cache (or the
    // picture could not be had).
    void Swept(const QByteArray& path);

private:
    struct Entry {
        QByteArray path;
        QImage image;
        bool failed = false;
        FileStamp stamp;  // the file it was had of
    };
    using Shelf = std::list<Entry>;  // the most recently wanted first

    void Answered(const ThumbnailAnswer& answer);
    void Drop(QHash<QByteArray, std::list<Entry>::iterator>::iterator held);
    void Trim();
    void Clear();
    void SweepMore();

    ThumbnailWorker worker_;
    std::size_t budget_;
    ThumbnailFlavour flavour_ = ThumbnailFlavour::Normal;
    Shelf entries_;
    QHash<QByteArray, Shelf::iterator> at_;
    std::size_t bytes_ = 0;
    QHash<QByteArray, int> wanted_;  // with the priority each was asked at
    QSet<QByteArray> asked_;  // asked of the worker and not yet answered
    SweepSource sweep_;
    QSet<QByteArray> swept_;  // asked for the cache alone and not yet answered
};

}  // namespace platform
