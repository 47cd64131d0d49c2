#include "AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <ctime>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& fill) {
    const std::string folder = FolderOf(path);
    std::string pattern = folder + "/.lumivale-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // Keep the target's permission bits when it exists; otherwise the usual 0644 less umask.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    bool ok = fill(fd);
    if (ok) ok = ::fsync(fd) == 0;
    const int saved = errno;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::rename(pattern.c_str(), path.c_str()) == 0;
    if (!ok) {
        const int why = errno ? errno : saved;
        ::unlink(pattern.c_str());
        errno = why;
        return false;
    }
    SyncFolder(folder);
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
        if (std::strncmp(e->d_name, ".lumivale-", 10) != 0) continue;
        const std::string path = folder + "/" + e->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= minAgeSeconds)
            ::unlink(path.c_str());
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
