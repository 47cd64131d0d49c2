#pragma once
// The threads that work a caller's bands, kept between calls: starting and
// ending threads for each picture costs as much as a band's work at 1080p.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace work {

// What a crew's thread runs: the type says it cannot throw, so nothing a
// band does can end the crew's thread or the process from inside it.
using BandJob = void (*)(void* context, int band) noexcept;

class Crew {
public:
    static constexpr int kMostThreads = 7;

    Crew() = default;
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;
    ~Crew();

    // Runs job(context, b) for b in 0..bands-1, band 0 on this thread, and
    // returns when every band has ended. False, having run nothing, when
    // another caller has the crew: that one's bands are not to be waited for.
    bool TryRun(int bands, BandJob job, void* context);

private:
    void Serve(int band);

    // Taken by the caller the crew serves; a flag, not a mutex, so a band that
    // runs bands of its own finds the crew busy instead of locking it twice.
    std::atomic<bool> busy_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    BandJob job_ = nullptr;
    void* context_ = nullptr;
    int helpedBands_ = 0;
    int pending_ = 0;
    std::uint64_t generation_ = 0;
    bool closing_ = false;
    int started_ = 0;
    std::array<std::thread, kMostThreads> threads_;
};

// The crew of the calling thread's priority (its nice value), started by the
// first caller at that priority, so its threads run at it: the work ahead's
// lowered bands never take the cores from a step's own. Kept for the
// process's life, as a thread may still be in its bands while the statics go.
Crew& CrewOfThisPriority();

}  // namespace work
