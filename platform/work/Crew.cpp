/*
 * Hands one job at a time to threads that sleep between calls. TryRun publishes the job under
 * mutex_ and raises generation_; each Serve loop sees the new number, runs its band and counts
 * pending_ down, and the caller waits for 0.
 */
#include "Crew.h"

#include <algorithm>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

namespace work {

Crew::~Crew() {
    {
        // Set under the lock, so a thread about to wait can't miss it.
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

bool Crew::TryRun(int bands, BandJob job, void* context) {
    if (busy_.exchange(true, std::memory_order_acquire)) return false;
    bands = std::clamp(bands, 1, kMostThreads + 1);
    int helped = 0;  // bands 1..helped go to the crew
    {
        const std::lock_guard lock(mutex_);
        while (started_ < bands - 1) {
            try {
                // The new thread blocks on mutex_ until the job is published. Its seen starts at
                // 0, below the raised generation_, so it joins this very call.
                threads_[std::size_t(started_)] = std::thread([this, index = started_ + 1] { Serve(index); });
            } catch (...) {
                break;  // no thread to be had: this one does the rest
            }
            ++started_;
        }
        helped = std::min(bands - 1, started_);
        job_ = job;
        context_ = context;
        helpedBands_ = helped;
        pending_ = helped;
        ++generation_;
    }
    if (helped > 0) wake_.notify_all();
    job(context, 0);
    // Bands without a thread: with 4 bands and one thread started, the caller works 0, 2 and 3.
    for (int b = helped + 1; b < bands; ++b) job(context, b);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    job_ = nullptr;
    context_ = nullptr;
    busy_.store(false, std::memory_order_release);
    return true;
}

void Crew::Serve(int band) {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return closing_ || generation_ != seen; });
        if (closing_) return;
        seen = generation_;
        // Threads left from a larger call go back to sleep; pending_ doesn't count them.
        if (band > helpedBands_) continue;
        const BandJob job = job_;
        void* const context = context_;
        lock.unlock();
        job(context, band);
        lock.lock();
        if (--pending_ == 0) done_.notify_one();
    }
}

Crew& CrewOfThisPriority() {
    // At most one crew for each of the forty nice values; never destroyed.
    static std::mutex mutex;
    static auto* const crews = new std::map<int, Crew*>;
    // Linux keeps a nice value for each thread, and a new thread inherits its creator's.
    const int priority = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    const std::lock_guard lock(mutex);
    Crew*& crew = (*crews)[priority];
    if (crew == nullptr) crew = new Crew;
    return *crew;
}

}  // namespace work
