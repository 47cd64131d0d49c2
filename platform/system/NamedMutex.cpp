#include "NamedMutex.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return runtime;
    std::string folder = "/tmp/lumivale-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

NamedMutex::NamedMutex(const std::string& name) {
    const std::string path = RuntimeFolder() + "/" + name + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    FFd = fd;
}

NamedMutex::~NamedMutex() {
    if (FFd >= 0) ::close(FFd);
}

}  // namespace platform
