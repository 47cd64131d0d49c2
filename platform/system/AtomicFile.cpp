#include "AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace platform {
namespace {

ReplaceSteps gSteps;

int Fsync(int fd) { return (gSteps.fsync ? gSteps.fsync : ::fsync)(fd); }
int Rename(const char* from, const char* to) { return (gSteps.rename ? gSteps.rename : ::rename)(from, to); }
int Linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    return (gSteps.linkat ? gSteps.linkat : ::linkat)(fromDir, from, toDir, to, flags);
}

constexpr char kTemporaryPrefix[] = ".lumivale-";
constexpr std::size_t kTemporarySuffix = 6;  // mkostemp's XXXXXX, and the hex names linkat is given

// Only what this program names its temporaries: the prefix and six letters or
// digits, nothing before or after. ".lumivale-notes" is the user's.
bool IsTemporaryName(const char* name) {
    const std::size_t prefix = sizeof kTemporaryPrefix - 1;
    if (std::strncmp(name, kTemporaryPrefix, prefix) != 0 || std::strlen(name) != prefix + kTemporarySuffix) return false;
    for (const char* c = name + prefix; *c != 0; ++c)
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z'))) return false;
    return true;
}

// The permission bits a new file may take over: never set-uid, set-gid or
// sticky, as cp does when the owner changes. A set-uid file of another user,
// copied by root, must not become a set-uid root program.
constexpr mode_t kPermissionBits = 0777;

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

mode_t DefaultMode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & kPermissionBits;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A temporary in the target's folder: unnamed when the file system can, else
// named ".lumivale-XXXXXX". name stays empty for an unnamed one.
int OpenTemporary(const std::string& folder, std::string& name) {
    name.clear();
    // The unnamed file is given its name through /proc; without /proc it could
    // never get one, so the named temporary serves.
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
    }
    name = folder + "/" + kTemporaryPrefix + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) name.clear();
    return fd;
}

// A fresh temporary name beside path that nothing holds yet, for linkat.
bool LinkUnderTemporaryName(const std::string& procPath, const std::string& folder, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%06lx", static_cast<unsigned long>(::random() & 0xFFFFFF));
        name = folder + "/" + kTemporaryPrefix + suffix;
        if (Linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) break;
    }
    name.clear();
    return false;
}

// Gives the complete temporary the target's name.
bool PutInPlace(int fd, const std::string& named, const std::string& path, const ReplaceOptions& options) {
    const std::string folder = FolderOf(path);
    if (named.empty()) {
        const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
        // linkat never replaces a name, so where no target exists the file
        // appears whole under it in one step.
        if (Linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST || options.failIfExists) return false;
        std::string temporary;
        if (!LinkUnderTemporaryName(procPath, folder, temporary)) return false;
        if (Rename(temporary.c_str(), path.c_str()) == 0) return true;
        const int why = errno;
        ::unlink(temporary.c_str());
        errno = why;
        return false;
    }
    if (options.failIfExists) {
        // A hard link refuses an existing name, as rename would not.
        if (Linkat(AT_FDCWD, named.c_str(), AT_FDCWD, path.c_str(), 0) != 0) return false;
        ::unlink(named.c_str());
        return true;
    }
    return Rename(named.c_str(), path.c_str()) == 0;
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

ReplaceSteps SetReplaceSteps(const ReplaceSteps& steps) {
    const ReplaceSteps before = gSteps;
    gSteps = steps;
    return before;
}

bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& fill,
                     const ReplaceOptions& options) {
    const std::string folder = FolderOf(path);
    std::string named;
    const int fd = OpenTemporary(folder, named);
    if (fd < 0) return false;
    const mode_t mode = options.attributes ? options.attributes->mode : DefaultMode(path);
    bool ok = fill(fd) && ::fchmod(fd, mode & kPermissionBits) == 0;
    if (ok && options.attributes) {
        // After the last write, which would set the times anew.
        const timespec times[2] = {options.attributes->accessed, options.attributes->modified};
        ok = ::futimens(fd, times) == 0;
    }
    if (ok && options.durable) ok = Fsync(fd) == 0;
    if (ok) ok = PutInPlace(fd, named, path, options);
    const int why = errno;
    if (::close(fd) != 0 && ok) ok = false;  // too late to matter for a synced file, but say so
    if (!ok) {
        if (!named.empty()) ::unlink(named.c_str());
        errno = why;
        return false;
    }
    if (options.durable) SyncFolder(folder);
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, p + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += std::size_t(put);
    }
    return true;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
    return ReplaceFileWith(path, [bytes](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); });
}

void RemoveStaleTemporaries(const std::string& folder, long minAgeSeconds) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* e = ::readdir(dir)) {
        if (!IsTemporaryName(e->d_name)) continue;
        struct stat st {};
        // Ours can be proven only by name, owner and kind; anything else stays.
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && st.st_nlink == 1 && now - st.st_mtime >= minAgeSeconds)
            ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

std::string KeepAside(const std::string& path, std::string_view tag) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    for (int n = 0; n < 1000; ++n) {
        std::string target = path + "." + std::string(tag) + "-" + stamp;
        if (n > 0) target += "-" + std::to_string(n);
        // link() refuses an existing name, so nothing is ever overwritten.
        if (::link(path.c_str(), target.c_str()) == 0) {
            ::unlink(path.c_str());
            return target;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

}  // namespace platform
