#include "RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

int OpenRegularFile(const char* path, FileStatus* status) {
    // O_NONBLOCK keeps open() itself from waiting for a FIFO's writer; the type
    // is judged on the descriptor, so a swap after the check cannot slip through.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    FileStatus own;
    FileStatus& info = status != nullptr ? *status : own;
    const auto refuse = [fd](int why) {
        ::close(fd);
        errno = why;
        return -1;
    };
    info = StatusOf(fd);
    if (info.Is(FileKind::None)) return refuse(errno);
    if (!info.Is(FileKind::Regular)) return refuse(EINVAL);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return refuse(errno);
    return fd;
}

ssize_t ReadFully(int fd, void* into, std::size_t size, off_t offset) {
    auto* bytes = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = offset < 0 ? ::read(fd, bytes + done, size - done)
                                       : ::pread(fd, bytes + done, size - done, offset + off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;  // the end, or the file shrank while it was read
        done += std::size_t(got);
    }
    return ssize_t(done);
}

bool ReadRegularFileInto(const char* path, std::size_t most, const std::function<char*(std::size_t)>& resize) {
    FileStatus status;
    const int fd = OpenRegularFile(path, &status);
    if (fd < 0) return false;
    const auto fail = [fd](int why) {
        ::close(fd);
        errno = why;
        return false;
    };
    // One byte past the size the file says it has shows whether it grew; a
    // file that keeps growing is read on in steps that double, up to the bound.
    std::size_t room = std::min(std::size_t(std::max<long long>(status.stamp.size, 0)), most) + 1;
    std::size_t length = 0;
    for (;;) {
        char* held = resize(room);
        const ssize_t got = ReadFully(fd, held + length, room - length);
        if (got < 0) return fail(errno);
        length += std::size_t(got);
        if (length < room) break;
        if (length > most) return fail(EFBIG);
        room = std::min(room * 2, most + 1);
    }
    ::close(fd);
    resize(length);
    return true;
}

}  // namespace platform
