#include "Bands.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <sched.h>
#include <thread>

namespace bitmap {

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

int BandsFor(std::size_t bytes, int rows, std::size_t bytesPerBand) {
    return int(std::min<std::size_t>({std::size_t(kMostBands), std::size_t(UsableCores()),
                                      std::size_t(std::max(1, rows)), std::max<std::size_t>(1, bytes / bytesPerBand)}));
}

int BandsFor(const BitmapLayout& L) {
    return BandsFor(std::size_t(L.width) * std::size_t(L.height) * 4, L.height, std::size_t(2) << 20);
}

namespace {

// The threads that work a caller's bands, kept between pictures: starting
// and ending threads for each picture costs as much as a band's work at
// 1080p. Each calling thread has a crew of its own, started by it, so the
// crew runs at the caller's priority (the work ahead's is lowered) and two
// callers never wait for each other.
class BandCrew {
public:
    BandCrew() = default;
    BandCrew(const BandCrew&) = delete;
    BandCrew& operator=(const BandCrew&) = delete;
    ~BandCrew() {
        {
            const std::lock_guard lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
    }

    // Runs run(b) for b in 0..bands-1, band 0 on this thread; returns when
    // every band is done.
    void Run(int bands, const std::function<void(int)>& run) {
        int helped = 0;  // bands 1..helped go to the crew
        {
            const std::lock_guard lock(mutex_);
            while (started_ < bands - 1) {
                try {
                    threads_[std::size_t(started_)] = std::thread([this, index = started_ + 1] { Serve(index); });
                } catch (...) {
                    break;  // no thread to be had: this one does the rest
                }
                ++started_;
            }
            helped = std::min(bands - 1, started_);
            job_ = &run;
            helpedBands_ = helped;
            pending_ = helped;
            ++generation_;
        }
        if (helped > 0) wake_.notify_all();
        std::exception_ptr failure;  // the crew still holds run until it is done
        try {
            run(0);
            for (int b = helped + 1; b < bands; ++b) run(b);
        } catch (...) {
            failure = std::current_exception();
        }
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return pending_ == 0; });
        job_ = nullptr;
        if (failure) std::rethrow_exception(failure);
    }

private:
    void Serve(int band) {
        std::uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return closing_ || generation_ != seen; });
            if (closing_) return;
            seen = generation_;
            if (band > helpedBands_) continue;
            const std::function<void(int)>* job = job_;
            lock.unlock();
            (*job)(band);
            lock.lock();
            if (--pending_ == 0) done_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* job_ = nullptr;
    int helpedBands_ = 0;
    int pending_ = 0;
    std::uint64_t generation_ = 0;
    bool closing_ = false;
    int started_ = 0;
    std::array<std::thread, kMostBands - 1> threads_;
};

}  // namespace

void RunBands(int bands, int rows, const std::function<void(int band, int from, int to)>& work) {
    bands = std::clamp(bands, 1, kMostBands);
    const int rowsPerBand = (rows + bands - 1) / bands;
    const std::function<void(int)> run = [&](int b) {
        work(b, std::min(rows, b * rowsPerBand), std::min(rows, (b + 1) * rowsPerBand));
    };
    if (bands == 1) {
        run(0);
        return;
    }
    thread_local BandCrew crew;
    crew.Run(bands, run);
}

}  // namespace bitmap
