#include "CopyWriter.h"

#include "files/FileTransfer.h"
#include "platform/picture/CopySize.h"

namespace main_window {

bool CopyWriter::WriteJob(const Job& job) {
    return files::WritePictureTo(platform::ShrunkForCopy(job.picture, job.size), job.format, job.source, job.target,
                                 job.ifExists);
}

CopyWriter::CopyWriter(Write write) : FWrite(write ? std::move(write) : Write(&CopyWriter::WriteJob)) {}

CopyWriter::~CopyWriter() {
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_one();
    if (FThread.joinable()) FThread.join();
    // The answers still queued for this object go with it.
}

bool CopyWriter::Stopping() const {
    const std::lock_guard lock(FMutex);
    return FStopping;
}

void CopyWriter::Start(Job job) {
    {
        const std::lock_guard lock(FMutex);
        FJobs.push_back(std::move(job));
    }
    ++FPending;
    if (!FThread.joinable()) FThread = std::thread([this] { Loop(); });
    FWake.notify_one();
}

void CopyWriter::Loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return FStopping || !FJobs.empty(); });
            if (FJobs.empty()) return;  // stopping, with every copy written
            job = std::move(FJobs.front());
            FJobs.pop_front();
        }
        bool ok = false;
        try {
            ok = FWrite(job);
        } catch (...) {
            // Out of memory in the encoder, say: that copy failed, nothing else.
            ok = false;
        }
        const QByteArray target = job.target;
        job = Job{};  // the picture's memory goes back before the answer
        try {
            {
                const std::lock_guard lock(FMutex);
                FWritten.emplace_back(target, ok);
            }
            QMetaObject::invokeMethod(this, "TakeWritten", Qt::QueuedConnection);
        } catch (...) {
            // An answer that cannot be posted is lost; the copy itself is done or not.
        }
    }
}

void CopyWriter::TakeWritten() {
    std::vector<std::pair<QByteArray, bool>> written;
    {
        const std::lock_guard lock(FMutex);
        written.swap(FWritten);
    }
    for (const auto& [target, ok] : written) {
        --FPending;
        emit Written(target, ok);
    }
}

}  // namespace main_window
