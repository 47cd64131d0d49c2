#include "FileTransfer.h"

#include <cerrno>
#include <fcntl.h>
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

}  // namespace

bool CopyFileTo(const QByteArray& source, const QByteArray& target, IfTargetExists ifExists) {
    const bool failIfExists = ifExists == IfTargetExists::Fail;
    // A source that is not a regular file (a FIFO would never answer) fails at once.
    struct stat src {}, dst {};
    const int in = platform::OpenRegularFile(source.constData(), &src);
    if (in < 0) return false;
    bool ok = true;
    if (::stat(target.constData(), &dst) == 0) {
        if (failIfExists) ok = false;
        if (src.st_dev == dst.st_dev && src.st_ino == dst.st_ino) ok = false;
        if (!S_ISREG(dst.st_mode)) ok = false;
    }
    const std::string to = target.toStdString();
    if (ok) {
        // A copy killed between naming its temporary and the rename leaves one behind.
        platform::RemoveStaleTemporaries(platform::FolderOf(to), platform::kStaleTemporaryAge);
        platform::ReplaceOptions options;
        options.attributes = platform::AttributesOf(src);
        options.failIfExists = failIfExists;
        ok = platform::ReplaceFileWith(to, [in](int out) { return CopyAll(in, out); }, options);
    }
    ::close(in);
    return ok;
}

bool MoveFileTo(const QByteArray& source, const QByteArray& target) {
    if (!CopyFileTo(source, target, IfTargetExists::Replace)) return false;
    DeleteFile(source);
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
