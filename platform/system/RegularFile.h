#pragma once
// Opening files that came from outside. A FIFO, a device or a socket in place
// of a picture would block the caller in open() or read() for good, so such a
// file is refused before anything waits on it.
#include <cstddef>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace platform {

// Opens path read-only when it is a regular file; -1 otherwise (errno set:
// EINVAL for a file that is not regular). The descriptor blocks as usual and
// is closed on exec. st, when given, receives the open file's status.
int OpenRegularFile(const char* path, struct stat* st = nullptr);

// The whole content of the regular file at path. Empty optional, errno set,
// when it cannot be opened as one (ENOENT: it is not there), cannot be read,
// or holds more than most bytes (EFBIG).
std::optional<std::string> ReadRegularFile(const char* path, std::size_t most);

}  // namespace platform
