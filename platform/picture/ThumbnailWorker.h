#pragma once
// Thumbnails made off the window's thread. The worker belongs to one owner,
// on whose thread it is made and used: requests go in, each answer comes back
// as a queued signal on that thread. Waiting requests go in priority order
// (the visible ones first, as the owner numbers them) and can be abandoned
// before they start, when their pictures scroll away. The threads run below
// the window's own work, and no exception leaves them: a picture that cannot
// be had is answered as failed, and an answer refused memory for its posting
// comes through one of the rooms made for it beforehand.
//
// What is not on screen (the sweep of a folder into the cache) goes to two
// threads of its own, at the idle CPU priority and the idle I/O class, which
// start nothing while the machine's cores are busy: a game beside the program
// keeps its frames. Those threads share no lock with the owner's thread: a job
// goes to them and its answer comes back through a slot of atomics, and the
// owner is woken through an eventfd, so an idle thread the scheduler leaves
// waiting can never hold the window's thread.
//
// Thumbnails come from the shared cache when it holds a fresh one, and the
// ones made go into it; with the cache unusable they are made all the same
// and only the answer holds them.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <array>
#include <atomic>
#include <functional>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ThumbnailCache.h"
#include "platform/work/Answers.h"

namespace platform {

struct ThumbnailAnswer {
    QByteArray path;
    ThumbnailFlavour flavour = ThumbnailFlavour::Large;
    QImage thumbnail;      // null: the picture could not be had, or only the cache was asked
    QSize pictureSize;     // the picture's, when it was decoded here
    bool fromCache = false;  // found in the cache (a failure recorded there too)
    FileStamp stamp;    // the file it was had of, as it stood then
};



class ThumbnailWorker : public QObject {
    Q_OBJECT
public:
    // Where tests reach inside; empty, the worker is as the program has it.
    struct Seams {
        std::function<bool()> coresBusy;         // in place of the machine's load: true pauses the sweep
        std::function<void(const QByteArray& path)> inJob;  // on each job's thread, as it starts
        std::function<void()> beforePost;        // as room for an answer of the window's threads is made; may throw
    };
    // For tests whose sweep must not wait on the load of the machine they
    // run on: the coresBusy of every worker made after it without one of its
    // own (empty again: the machine's load). Set on the owner's thread.
    static void SetCoresBusyForTests(std::function<bool()> busy);
    // For tests of what the sweep makes, not of how it is scheduled: false
    // keeps the sweep's threads of every worker made after it at the window
    // threads' priority, which a loaded machine still gives time (true
    // again: the idle priority and I/O class). Set on the owner's thread.
    static void SetSweepIdleForTests(bool idle);
    // threads 0: DefaultThreads(); the sweep's threads come beside them.
    explicit ThumbnailWorker(ThumbnailCache cache, int threads = 0, QObject* parent = nullptr)
        : ThumbnailWorker(std::move(cache), threads, Seams{}, parent) {}
    ThumbnailWorker(ThumbnailCache cache, int threads, Seams seams, QObject* parent = nullptr);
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
        // Not on screen: made by the sweep's threads, below everything else.
        bool sweep = false;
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
    static constexpr int kSweepThreads = 2;
    int SweepThreads() const { return int(sweepers_.size()); }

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
    // One sweeping thread's job and answer. state says whose they are: Free
    // and Done the owner's, Given the thread's; Quit ends the thread.
    struct SweepSlot {
        enum : int { kFree, kGiven, kDone, kQuit };
        std::atomic<int> state{kFree};
        Job job;
        ThumbnailAnswer answer;
    };
    using Posted = std::pair<ThumbnailAnswer, std::uint64_t>;  // with its request's ticket

    void Run();
    void Sweep(SweepSlot& slot);
    void OpenCache();
    ThumbnailAnswer Work(const Job& job, QImage& work) noexcept;
    void Deliver(ThumbnailAnswer answer, const Job& job) noexcept;
    void Wake() noexcept;
    // On the owner's thread: gives the sweep's threads what waits for them.
    void FeedSweep();
    void GiveSweep(SweepSlot& slot);
    // On the owner's thread: gives out the answers the threads left.
    void TakeAnswers();
    void Give(const ThumbnailAnswer& answer, std::uint64_t ticket);

    ThumbnailCache cache_;
    Seams seams_;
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

    // The sweep's: what waits is the owner's thread's alone, each slot one thread's.
    std::map<Order, Job> sweepWaiting_;
    QHash<Key, Order> sweepWaitingAt_;
    std::atomic<bool> sweepHeld_{false};  // read by a paused thread too: a held one starts nothing
    std::array<SweepSlot, kSweepThreads> slots_;
    std::atomic<bool> sweepQuit_{false};
    bool sweepIdle_ = true;
    std::atomic<std::uint64_t> sweptNs_{0};  // the sweep's CPU time, which is not the machine's load
    // A paused thread waits here, where the owner wakes it only to end it.
    std::mutex pauseMutex_;
    std::condition_variable pauseWake_;
    std::vector<std::thread> sweepers_;
    // The owner's thread woken through an eventfd, which the sweep's threads
    // write without a lock; the window's threads' answers go through answers_,
    // whose lock the sweep never takes.
    const std::unique_ptr<work::OwnerWake> ownerWake_;
    work::Answers<Posted> answers_;  // a room kept for each of the window's threads
};

}  // namespace platform

Q_DECLARE_METATYPE(platform::ThumbnailAnswer)
