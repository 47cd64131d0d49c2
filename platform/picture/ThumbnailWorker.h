#pragma once
// Thumbnails made off the window's thread. The worker belongs to one owner,
// on whose thread it is made and used: requests go in, each answer comes back
// as a queued signal on that thread. Waiting requests go in priority order
// (the visible ones first, as the owner numbers them) and can be abandoned
// before they start, when their pictures scroll away. The threads run below
// the window's own work, and no exception leaves them: a picture that cannot
// be had is answered as failed.
//
// Thumbnails come from the shared cache when it holds a fresh one, and the
// ones made go into it; with the cache unusable they are made all the same
// and only the answer holds them.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "ThumbnailCache.h"

namespace platform {

struct ThumbnailAnswer {
    QByteArray path;
    ThumbnailFlavour flavour = ThumbnailFlavour::Large;
    QImage thumbnail;      // null: the picture could not be had, or only the cache was asked
    QSize pictureSize;     // the picture's, when it was decoded here
    bool fromCache = false;  // found in the cache (a failure recorded there too)
    ThumbnailStamp stamp;    // the file it was had of, as it stood then
};

class ThumbnailWorker : public QObject {
    Q_OBJECT
public:
    // threads 0: DefaultThreads().
    explicit ThumbnailWorker(ThumbnailCache cache, int threads = 0, QObject* parent = nullptr);
    // Abandons what waits and finishes what is in hand; no answer comes after.
    ~ThumbnailWorker() override;
    ThumbnailWorker(const ThumbnailWorker&) = delete;
    // As many as fit beside the window's work on this machine.
    static int DefaultThreads();
    ThumbnailWorker& operator=(const ThumbnailWorker&) = delete;

    struct Request {
        QByteArray path;  // absolute, the name's bytes
        ThumbnailFlavour flavour = ThumbnailFlavour::Large;
        int priority = 0;  // lower first; equal ones in the order asked
        // False: only the cache is wanted, the answer carries no thumbnail;
        // a fresh one there costs its keys' check, not its decoding.
        bool image = true;
    };
    // Asks for thumbnails, all at once: a screenful asked together starts in
    // its own order. Asking again for a path (and flavour) that waits moves it
    // to its new priority (and its image, when either asks it); one in hand
    // is answered once, as it was asked.
    void Ask(const std::vector<Request>& requests);
    void Ask(const Request& request) { Ask(std::vector<Request>{request}); }
    // The path's request goes unanswered: dropped if it waits, its answer
    // dropped if it is in hand (what it made is still cached).
    void Abandon(const QByteArray& path, ThumbnailFlavour flavour);
    void AbandonAll();

    // While held, nothing new starts (the window may hold the worker while it
    // loads its own picture); what is in hand finishes.
    void Hold();
    void Release();

    // Requests asked and not yet answered or abandoned.
    int Outstanding() const { return int(tickets_.size()); }
    int Threads() const { return int(threads_.size()); }

Q_SIGNALS:
    void Answered(const platform::ThumbnailAnswer& answer);

private:
    struct Key {
        QByteArray path;
        ThumbnailFlavour flavour;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.path, int(key.flavour)); }
    struct Job {
        Key key;
        std::uint64_t ticket = 0;
        bool image = true;
    };
    using Order = std::pair<int, std::uint64_t>;  // priority, then the order asked

    void Run();
    ThumbnailAnswer Work(const Job& job, QImage& work) noexcept;
    void Deliver(ThumbnailAnswer answer, std::uint64_t ticket);
    // On the owner's thread: gives out the answers the threads left.
    Q_INVOKABLE void TakeAnswers();

    ThumbnailCache cache_;
    std::once_flag opened_;
    // The owner's thread only: what each outstanding request's answer must carry.
    QHash<Key, std::uint64_t> tickets_;
    std::uint64_t nextTicket_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<Order, Job> waiting_;
    QHash<Key, Order> waitingAt_;
    bool held_ = false;
    bool quit_ = false;
    std::vector<std::thread> threads_;

    // The threads' answers, handed over under this lock; the message that
    // follows only says they are there (a hand-over the sanitizer sees).
    std::mutex answeredMutex_;
    std::vector<std::pair<ThumbnailAnswer, std::uint64_t>> answered_;
};

}  // namespace platform

Q_DECLARE_METATYPE(platform::ThumbnailAnswer)
