#pragma once
// Opening and reading files that came from outside. A FIFO, a device or a
// socket in place of a picture would block the caller in open() or read() for
// good, so such a file is refused before anything waits on it.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "FileStamp.h"

namespace platform {

// Opens path read-only when it is a regular file; -1 otherwise (errno set:
// EINVAL for a file that is not regular). The descriptor blocks as usual and
// is closed on exec. status, when given, receives the open file's.
int OpenRegularFile(const char* path, FileStatus* status = nullptr);

// Fills into with up to size bytes from fd, at offset or (offset < 0) from
// the current position, going on after short reads and interruptions. The
// count read, fewer at the end of the file; -1 on an error.
ssize_t ReadFully(int fd, void* into, std::size_t size, off_t offset = -1);

// The whole content of the regular file at path, read straight into storage
// that resize(n) makes n bytes long (keeping what it held) and returns the
// start of. False, errno set, when it cannot be opened as one (ENOENT: it is
// not there), cannot be read, or holds more than most bytes (EFBIG); what the
// storage holds then means nothing. Linear in the file's size, with no copies.
bool ReadRegularFileInto(const char* path, std::size_t most, const std::function<char*(std::size_t)>& resize);

}  // namespace platform
