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

}  // namespace platform
