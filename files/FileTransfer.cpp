#include "FileTransfer.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

#include "platform/system/AtomicFile.h"
#include "platform/system/RegularFile.h"
#include "platform/desktop/Trash.h"

namespace files {
namespace {

std::atomic<SliceRead> gSliceRead{nullptr};

bool CopyAll(int from, int to) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = platform::ReadFully(from, buffer.data(), buffer.size());
        if (got < 0) return false;
        if (const SliceRead step = gSliceRead.load()) step(from);
        if (got == 0) return true;
        if (!platform::WriteAll(to, buffer.data(), std::size_t(got))) return false;
    }
}

// Writes target from fill, as a copy of the file whose status is source: the
// refusals both copies keep, then the temporary, fsync and rename.
bool WriteCopy(const platform::FileStatus& source, const QByteArray& target, bool failIfExists,
               const std::function<bool(int fd)>& fill) {
    if (const platform::FileStatus there = platform::StatusOf(target.constData()); there.stamp.Exists()) {
        if (failIfExists) return false;
        if (there.stamp.SameFile(source.stamp)) return false;
        if (!there.Is(platform::FileKind::Regular)) return false;
    }
    const std::string to = target.toStdString();
    // A copy killed between naming its temporary and the rename leaves one behind.
    platform::RemoveStaleTemporaries(platform::FolderOf(to), platform::kStaleTemporaryAge);
    platform::ReplaceOptions options;
    options.attributes = source.attributes;
    options.failIfExists = failIfExists;
    return platform::ReplaceFileWith(to, fill, options);
}

// Whether the descriptor's file is the one begun was, untouched: its stamp
// the same. Change time catches a rewrite that put the modification time back.
bool DescriptorUntouched(int fd, const platform::FileStatus& begun) { return platform::StampOf(fd) == begun.stamp; }

}  // namespace

IfTargetExists AsAnswered(const QByteArray& target) {
    return platform::StampOf(target.constData(), platform::Links::Own).Exists() ? IfTargetExists::Replace
                                                                                : IfTargetExists::Fail;
}

bool CopyFileTo(const QByteArray& source, const QByteArray& target, IfTargetExists ifExists) {
    platform::FileStatus src;
    // A source that is not a regular file (a FIFO would never answer) fails at once.
    const int in = platform::OpenRegularFile(source.constData(), &src);
    if (in < 0) return false;
    const bool ok = WriteCopy(src, target, ifExists == IfTargetExists::Fail, [in](int out) { return CopyAll(in, out); });
    ::close(in);
    return ok;
}

bool WritePictureTo(const QImage& picture, platform::PictureFormat format, const platform::FileStatus& source,
                    const QByteArray& target, IfTargetExists ifExists) {
    return WriteCopy(source, target, ifExists == IfTargetExists::Fail,
                     [&](int out) { return platform::EncodePicture(picture, format, out); });
}

SliceRead SetSliceReadForTests(SliceRead step) { return gSliceRead.exchange(step); }

MoveResult MoveFileTo(const QByteArray& source, const QByteArray& target, IfTargetExists ifExists) {
    platform::FileStatus begun;
    const int in = platform::OpenRegularFile(source.constData(), &begun);
    if (in < 0) return MoveResult::NotCopied;
    bool changed = false;
    const bool copied = WriteCopy(begun, target, ifExists == IfTargetExists::Fail, [&](int out) {
        if (!CopyAll(in, out)) return false;
        // Written over while read: the copy may hold two versions, and goes.
        changed = !DescriptorUntouched(in, begun);
        return !changed;
    });
    const bool readUntouched = copied && DescriptorUntouched(in, begun);
    ::close(in);
    if (!copied) return changed ? MoveResult::SourceChanged : MoveResult::NotCopied;
    // A copy takes time, and the name may meanwhile have been given to another
    // file (the game's next screenshot, a file manager's paste): only the
    // file copied goes, and only as it was copied.
    const platform::FileStamp now = platform::StampOf(source.constData());
    if (!now.SameFile(begun.stamp)) return MoveResult::Moved;
    if (!readUntouched || now != begun.stamp) return MoveResult::SourceChanged;
    return DeleteFile(source) ? MoveResult::Moved : MoveResult::SourceKept;
}

bool DeleteFile(const QByteArray& path) { return ::unlink(path.constData()) == 0; }

TrashOutcome TrashFile(const QByteArray& path, IfNoTrash ifNoTrash) {
    switch (platform::MoveToTrash(path)) {
        case platform::TrashResult::Trashed: return TrashOutcome::Trashed;
        case platform::TrashResult::NoTrash:
            // Nothing goes for good but what the question said would.
            if (ifNoTrash == IfNoTrash::Keep) return TrashOutcome::KeptNoTrash;
            return DeleteFile(path) ? TrashOutcome::RemovedForGood : TrashOutcome::Failed;
        case platform::TrashResult::Failed: return TrashOutcome::Failed;
    }
    return TrashOutcome::Failed;
}

}  // namespace files
