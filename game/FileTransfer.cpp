#include "FileTransfer.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/system/AtomicFile.h"
#include "platform/system/RegularFile.h"

namespace game {
namespace {

bool CopyAll(int from, int to) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!platform::WriteAll(to, buffer.data(), std::size_t(got))) return false;
    }
}

}  // namespace

bool CopyFileTo(const QString& source, const QString& target, bool failIfExists) {
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    // A source that is not a regular file (a FIFO would never answer) fails at once.
    struct stat src {}, dst {};
    const int in = platform::OpenRegularFile(from.constData(), &src);
    if (in < 0) return false;
    bool ok = true;
    if (::stat(to.constData(), &dst) == 0) {
        if (failIfExists) ok = false;
        if (src.st_dev == dst.st_dev && src.st_ino == dst.st_ino) ok = false;
        if (!S_ISREG(dst.st_mode)) ok = false;
    }
    if (ok) ok = platform::ReplaceFileWith(to.toStdString(), [in](int out) { return CopyAll(in, out); });
    ::close(in);
    return ok;
}

bool DeleteFile(const QString& path) { return ::unlink(QFile::encodeName(path).constData()) == 0; }

}  // namespace game
