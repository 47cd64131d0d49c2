#pragma once
// Copying a picture so that nothing is ever lost: the target is written as a
// temporary beside it and put in place only once every byte is on disk. Paths
// are bytes, as the file system has them.
#include <QByteArray>
#include <QImage>

#include "platform/picture/PictureWriter.h"
#include "platform/system/FileStamp.h"

namespace files {

enum class IfTargetExists { Replace, Fail };

// What a copy to target may do, as the user's answer stands now: a name
// taken now (a file, a link, anything) was asked about, and may be replaced;
// a free one was not, so whatever takes it before the copy is whole stays.
IfTargetExists AsAnswered(const QByteArray& target);

// False, with nothing changed, when the source is not a regular file or
// cannot be read, the target is the source itself (hard links included) or
// not a regular file, Fail meets an existing target, or any write fails. The
// copy keeps the source's permission bits (never set-uid, set-gid or sticky)
// and times.
bool CopyFileTo(const QByteArray& source, const QByteArray& target, IfTargetExists ifExists);

// A copy in another format: picture, decoded from the file whose status is
// source, encoded as format at target, which it replaces. The same refusals
// and the same way to disk as CopyFileTo (the source's permission bits and
// times kept); false, with nothing changed and no temporary left, when the
// encode or any write fails. Safe on any thread. With Fail an existing target
// makes it fail, as CopyFileTo's does.
bool WritePictureTo(const QImage& picture, platform::PictureFormat format, const platform::FileStatus& source,
                    const QByteArray& target, IfTargetExists ifExists = IfTargetExists::Replace);

enum class MoveResult {
    Moved,
    NotCopied,      // nothing changed
    SourceKept,     // copied, but the source could not be removed: both stand
    SourceChanged,  // another program wrote the source meanwhile: it stays, and a torn copy is never put in place
};

// Copies (an existing target replaced, or with Fail the move refused), and
// removes the source only once the copy is complete, and only when its name
// still holds the file copied (another put there meanwhile stays) as it was
// when the copy began: its size, modification and change times the same, on
// the descriptor read and on the name. A program that rewrote it in place
// keeps the inode, and its newer content would otherwise go.
MoveResult MoveFileTo(const QByteArray& source, const QByteArray& target,
                      IfTargetExists ifExists = IfTargetExists::Replace);

// For tests: run after each slice of a copy is read, with the source's
// descriptor, as another program's write could come; null: nothing. Returns
// the step before.
using SliceRead = void (*)(int sourceFd);
SliceRead SetSliceReadForTests(SliceRead step);

// Removes the file at once (no recycle bin).
bool DeleteFile(const QByteArray& path);

enum class IfNoTrash { RemoveForGood, Keep };
enum class TrashOutcome {
    Trashed,
    RemovedForGood,  // its file system has no Trash, and the user was told
    KeptNoTrash,     // its file system turned out to have no Trash, and the user was not told
    Failed,
};

// Delete's removal: into the Trash, where the file can be had back; where
// its file system has no Trash, or GIO is missing, removed at once as
// DeleteFile does when the user was told so (RemoveForGood), else left as
// it was.
TrashOutcome TrashFile(const QByteArray& path, IfNoTrash ifNoTrash);

}  // namespace files
