#include "PictureAhead.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "PictureLoader.h"
#include "SmoothScale.h"

namespace platform {

TPictureAhead::TPictureAhead() : FWorker([this] { Run(); }) {}

TPictureAhead::~TPictureAhead() {
    {
        std::lock_guard lock(FMutex);
        FQuit = true;
        FJob.reset();
    }
    FChanged.notify_all();
    FWorker.join();
    if (FFirst.joinable()) FFirst.join();
}

void TPictureAhead::Prepare(const QByteArray& path, QSize shown, QSize scaleTo) {
    {
        std::lock_guard lock(FMutex);
        FReady.reset();
        FDropInHand = FBusy;
        FJob = Job{path, shown, scaleTo};
    }
    FChanged.notify_all();
}

void TPictureAhead::Drop() {
    std::optional<Ready> gone;
    {
        std::lock_guard lock(FMutex);
        FJob.reset();
        FDropInHand = FBusy;
        gone = std::exchange(FReady, std::nullopt);
    }
    // gone's memory goes back to the pool here, outside the lock.
}

void TPictureAhead::PrepareFirst(std::function<QByteArray()> locate,
                                 std::function<QByteArray(const QByteArray&)> first) {
    if (FFirst.joinable()) return;  // once, from the owner's thread
    {
        std::lock_guard lock(FMutex);
        if (FBusy) return;
        FBusy = true;
        FDropInHand = false;
        FLocating = true;
    }
    try {
        FFirst = std::thread([this, locate = std::move(locate), first = std::move(first)] { RunFirst(locate, first); });
    } catch (...) {
        // No thread to spare: the window decodes it when it shows it, as it does any other.
        Finish(std::nullopt);
    }
}

void TPictureAhead::RunFirst(const std::function<QByteArray()>& locate,
                             const std::function<QByteArray(const QByteArray&)>& first) {
    // A fault in either is the window's own search's to meet and say.
    QByteArray folder;
    try {
        folder = locate();
    } catch (...) {
        folder.clear();
    }
    {
        std::lock_guard lock(FMutex);
        FLocating = false;
    }
    FChanged.notify_all();
    QByteArray path;
    try {
        if (!folder.isEmpty()) path = first(folder);
    } catch (...) {
        path.clear();
    }
    Finish(path.isEmpty() ? std::nullopt : Work(Job{path, {}, {}, true}));
}

void TPictureAhead::Finish(std::optional<Ready> ready) {
    std::unique_lock lock(FMutex);
    if (FDropInHand || FJob) {
        lock.unlock();
        ready.reset();  // not wanted: its memory goes back now
        lock.lock();
    } else {
        FReady = std::move(ready);
    }
    FBusy = false;
    FLocating = false;
    FChanged.notify_all();
}

void TPictureAhead::WaitLocated() {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [this] { return !FLocating; });
}

void TPictureAhead::WaitIdle() {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [this] { return !FBusy && !FJob; });
}

TPictureAhead::Picture TPictureAhead::Take(const QByteArray& path) {
    std::optional<Ready> ready;
    {
        std::unique_lock lock(FMutex);
        FJob.reset();  // one not started yet is not worth the wait
        FChanged.wait(lock, [this] { return !FBusy; });
        ready = std::exchange(FReady, std::nullopt);
    }
    if (ready && ready->path == path && ready->stamp == StampOf(path)) {
        ++FPreparedTaken;
        return std::move(ready->picture);
    }
    ready.reset();  // its memory back in the pool before this decode asks for it
    return {LoadPicture(path), {}};
}

TPictureAhead::Stamp TPictureAhead::StampOf(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

std::optional<TPictureAhead::Ready> TPictureAhead::Work(const Job& job) noexcept {
    try {
        // Stamped before the read: a file written meanwhile never passes for
        // the picture prepared from it.
        Ready ready{job.path, StampOf(job.path), {}};
        if (ready.stamp.size < 0) return std::nullopt;
        ready.picture.full = LoadPicture(job.path);
        if (!job.anySize && ready.picture.full.size() != job.shown) return std::nullopt;
        if (!job.scaleTo.isEmpty())
            ready.picture.scaled = SmoothScaled(ready.picture.full, job.scaleTo);
        return ready;
    } catch (...) {
        // A picture that fails is the user's to meet when they reach it: the
        // step there decodes it again and shows that error.
        return std::nullopt;
    }
}

void TPictureAhead::Run() {
    // Below the window's own work; the decoder's band threads start from this
    // thread and share its place.
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
    std::unique_lock lock(FMutex);
    for (;;) {
        // A job waits for the first picture's decode, which holds the same memory.
        FChanged.wait(lock, [this] { return FQuit || (FJob.has_value() && !FBusy); });
        if (FQuit) return;
        const Job job = *std::exchange(FJob, std::nullopt);
        FBusy = true;
        FDropInHand = false;
        lock.unlock();
        Finish(Work(job));
        lock.lock();
    }
}

}  // namespace platform
