#include "TransferWorker.h"

#include "platform/picture/PictureLoader.h"
#include "platform/system/FileStamp.h"
#include "platform/system/PathBytes.h"

namespace main_window {

TransferWorker::Outcome TransferWorker::Transfer(const Job& job) {
    // Between the user's choice and this file's turn the folder went on: the
    // name may be gone, or a folder now.
    if (!platform::IsFileCommandTarget(job.folder, job.name))
        return Outcome::NotAFile;
    const QByteArray source = job.folder + job.name;
    bool ok = false;
    if (job.move) {
        switch (files::MoveFileTo(source, job.target, job.ifExists)) {
            case files::MoveResult::Moved: return Outcome::Done;
            case files::MoveResult::NotCopied: return Outcome::Failed;
            case files::MoveResult::SourceKept: return Outcome::Kept;
            case files::MoveResult::SourceChanged: return Outcome::Changed;
        }
        return Outcome::Failed;
    } else if (job.format == platform::PictureFormat::Bitmap && job.size == platform::CopySize{}) {
        ok = files::CopyFileTo(source, job.target, job.ifExists);
    } else {
        const platform::FileStatus status = platform::StatusOf(source.constData());
        if (!status.stamp.Exists()) return Outcome::NotAFile;
        // Beside the window: the pool's spare block is the window's next picture's.
        QImage picture;
        platform::LoadPictureInto(source, picture);
        const QSize size = platform::SizeOfCopy(picture.size(), job.size);
        // A bitmap no wider than asked stays its own bytes.
        if (job.format == platform::PictureFormat::Bitmap && size == picture.size()) {
            ok = files::CopyFileTo(source, job.target, job.ifExists);
        } else {
            ok = files::WritePictureTo(platform::ShrunkForCopy(picture, size), job.format, status, job.target,
                                       job.ifExists);
        }
    }
    return ok ? Outcome::Done : Outcome::Failed;
}

TransferWorker::TransferWorker(Act act) : FAct(act ? std::move(act) : Act(&TransferWorker::Transfer)) {}

TransferWorker::~TransferWorker() {
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
        FJobs.clear();
    }
    FWake.notify_one();
    if (FThread.joinable()) FThread.join();
}

void TransferWorker::Start(Job job) {
    {
        const std::lock_guard lock(FMutex);
        FJobs.push_back(std::move(job));
    }
    if (!FThread.joinable()) FThread = std::thread([this] { Loop(); });
    FWake.notify_one();
}

void TransferWorker::Loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return FStopping || !FJobs.empty(); });
            if (FStopping) return;
            job = std::move(FJobs.front());
            FJobs.pop_front();
        }
        Outcome outcome = Outcome::Failed;
        try {
            outcome = FAct(job);
        } catch (...) {
            // A file that does not decode, memory refused: that file failed, nothing else.
            outcome = Outcome::Failed;
        }
        try {
            {
                const std::lock_guard lock(FMutex);
                FFinished.push_back(outcome);
            }
            QMetaObject::invokeMethod(this, "TakeFinished", Qt::QueuedConnection);
        } catch (...) {
            // An answer that cannot be posted is lost; the file itself is done or not.
        }
    }
}

void TransferWorker::TakeFinished() {
    std::vector<Outcome> finished;
    {
        const std::lock_guard lock(FMutex);
        finished.swap(FFinished);
    }
    for (const Outcome outcome : finished) emit Finished(outcome);
}

}  // namespace main_window
