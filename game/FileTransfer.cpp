#include "FileTransfer.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/system/AtomicFile.h"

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
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat src {}, dst {};
    bool ok = ::fstat(in, &src) == 0 && S_ISREG(src.st_mode);
    if (ok && ::stat(to.constData(), &dst) == 0) {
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
