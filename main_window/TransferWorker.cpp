#include "TransferWorker.h"

#include "platform/picture/PictureLoader.h"
#include "platform/system/FileStamp.h"
#include "platform/system/OwnerWakes.h"
#include "platform/system/PathBytes.h"

namespace main_window {

TransferWorker::Outcome TransferWorker::Transfer(const Job& job) {
    // Between the user's choice and this file's turn the folder went on: the
    // name may be gone, or a folder now.
    if (!platform::IsFileCommandTarget(job.folder, job.name))
        return Outcome::NotAFile;
    const QByteArray source = job.folder + job.name;
    bool ok = false;
    if (job.trash) {
        switch (files::TrashFile(source, job.ifNoTrash)) {
            case files::TrashOutcome::Trashed: return Outcome::Done;
            case files::TrashOutcome::RemovedForGood: return Outcome::ForGood;
            case files::TrashOutcome::KeptNoTrash: return Outcome::NoTrash;
            case files::TrashOutcome::Failed: return Outcome::Failed;
        }
        return Outcome::Failed;
    } else if (job.move) {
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

TransferWorker::TransferWorker(Act act)
    : worker_({.atEnd = work::AtEnd::FinishInHand, .latestOnly = false, .nice = {}, .startAtOnce = false},
              std::make_unique<platform::QueuedWake>(),
              [act = act ? std::move(act) : Act(&TransferWorker::Transfer)](Job& job, const work::Ticket&) {
                  try {
                      return act(job);
                  } catch (...) {
                      // A file that does not decode, memory refused: that file failed, nothing else.
                      return Outcome::Failed;
                  }
              },
              [this](Outcome&& outcome) { emit Finished(outcome); }) {}

TransferWorker::~TransferWorker() = default;

void TransferWorker::Start(Job job) { worker_.Ask(std::move(job)); }

}  // namespace main_window
