/*
 * Turns the answer of stat, lstat or fstat into a FileStatus. Both StatusOf overloads go through
 * StatusFrom, so a path and a descriptor fill the same fields, and a failed call gives a default
 * FileStatus, whose size of -1 makes Exists false.
 */
#include "FileStamp.h"

#include <sys/stat.h>

namespace platform {
namespace {

// Half a second before 1970 is tv_sec -1 and tv_nsec 500000000, which gives -500000000.
long long Ns(const timespec& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }

FileKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    // StatusOf with Links::Follow does not yield Link, since stat looks through links.
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISLNK(mode)) return FileKind::Link;
    return FileKind::Other;
}

}  // namespace

FileStatus StatusFrom(const struct stat& st) {
    FileStatus status;
    status.stamp = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                    static_cast<long long>(st.st_size), Ns(st.st_mtim), Ns(st.st_ctim)};
    status.kind = KindOf(st.st_mode);
    status.attributes = {st.st_mode & 0777, st.st_atim, st.st_mtim};
    status.names = static_cast<unsigned long long>(st.st_nlink);
    return status;
}

FileStatus StatusOf(const char* path, Links links) {
    struct stat st {};
    const int got = links == Links::Follow ? ::stat(path, &st) : ::lstat(path, &st);
    return got == 0 ? StatusFrom(st) : FileStatus{};
}

FileStatus StatusOf(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? StatusFrom(st) : FileStatus{};
}

}  // namespace platform
