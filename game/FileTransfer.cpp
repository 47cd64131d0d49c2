#include "FileTransfer.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/system/AtomicFile.h"
#include "platform/system/RegularFile.h"
#include "platform/desktop/Trash.h"

namespace game {
namespace {

bool CopyAll(int from, int to) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = platform::ReadFully(from, buffer.data(), buffer.size());
        if (got < 0) return false;
        if (got == 0) return true;
        if (!platform::WriteAll(to, buffer.data(), std::size_t(got))) return false;
    }
}

// Writes target from fill, as a copy of the file whose status is source: the
// refusals both copies keep, then the temporary, fsync and rename.
bool WriteCopy(const struct stat& source, const QByteArray& target, bool failIfExists,
               const std::function<bool(int fd)>& fill) {
    struct stat dst {};
    if (::stat(target.constData(), &dst) == 0) {
        if (failIfExists) return false;
        if (source.st_dev == dst.st_dev && source.st_ino == dst.st_ino) return false;
        if (!S_ISREG(dst.st_mode)) return false;
    }
    const std::string to = target.toStdString();
    // A copy killed between naming its temporary and the rename leaves one behind.
    platform::RemoveStaleTemporaries(platform::FolderOf(to), platform::kStaleTemporaryAge);
    platform::ReplaceOptions options;
    options.attributes = platform::AttributesOf(source);
    options.failIfExists = failIfExists;
    return platform::ReplaceFileWith(to, fill, options);
}

// The copy of source, whose status as copied is left in src.
bool CopyNoting(const QByteArray& source, const QByteArray& target, IfTargetExists ifExists, struct stat& src) {
    // A source that is not a regular file (a FIFO would never answer) fails at once.
    const int in = platform::OpenRegularFile(source.constData(), &src);
    if (in < 0) return false;
    const bool ok = WriteCopy(src, target, ifExists == IfTargetExists::Fail, [in](int out) { return CopyAll(in, out); });
    ::close(in);
    return ok;
}

}  // namespace

bool CopyFileTo(const QByteArray& source, const QByteArray& target, IfTargetExists ifExists) {
    struct stat src {};
    return CopyNoting(source, target, ifExists, src);
}

bool WritePictureTo(const QImage& picture, platform::PictureFormat format, const struct stat& source,
                    const QByteArray& target, IfTargetExists ifExists) {
    return WriteCopy(source, target, ifExists == IfTargetExists::Fail,
                     [&](int out) { return platform::EncodePicture(picture, format, out); });
}

bool MoveFileTo(const QByteArray& source, const QByteArray& target, IfTargetExists ifExists, bool* sourceKept) {
    if (sourceKept != nullptr) *sourceKept = false;
    struct stat copied {};
    if (!CopyNoting(source, target, ifExists, copied)) return false;
    // A copy takes time, and the name may meanwhile have been given to another
    // file (the game's next screenshot, a file manager's paste): only the
    // file copied goes.
    struct stat now {};
    if (::stat(source.constData(), &now) == 0 && now.st_dev == copied.st_dev && now.st_ino == copied.st_ino &&
        !DeleteFile(source) && sourceKept != nullptr)
        *sourceKept = true;
    return true;
}

bool DeleteFile(const QByteArray& path) { return ::unlink(path.constData()) == 0; }

bool TrashFile(const QByteArray& path) {
    switch (platform::MoveToTrash(path.toStdString())) {
        case platform::TrashResult::Trashed: return true;
        case platform::TrashResult::NoTrash: return DeleteFile(path);
        case platform::TrashResult::Failed: return false;
    }
    return false;
}

}  // namespace game
