#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

int OpenRegularFile(const char* path, struct stat* st) {
    // O_NONBLOCK keeps open() itself from waiting for a FIFO's writer; the type
    // is judged on the descriptor, so a swap after the check cannot slip through.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat own {};
    struct stat& info = st != nullptr ? *st : own;
    const auto refuse = [fd](int why) {
        ::close(fd);
        errno = why;
        return -1;
    };
    if (::fstat(fd, &info) != 0) return refuse(errno);
    if (!S_ISREG(info.st_mode)) return refuse(EINVAL);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return refuse(errno);
    return fd;
}

std::optional<std::string> ReadRegularFile(const char* path, std::size_t most) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        const int why = got < 0 ? errno : EFBIG;
        if (got < 0 || bytes.size() + std::size_t(got) > most) {
            ::close(fd);
            errno = why;
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.append(chunk, std::size_t(got));
    }
    ::close(fd);
    return bytes;
}

}  // namespace platform
