#include "SmallFile.h"

#include <QFile>
#include <cerrno>
#include <unistd.h>

#include "platform/system/RegularFile.h"

namespace game {

std::optional<QByteArray> ReadSmallFile(const QString& path, std::size_t most) {
    struct stat st {};
    const int fd = platform::OpenRegularFile(QFile::encodeName(path).constData(), &st);
    if (fd < 0) return std::nullopt;
    std::optional<QByteArray> bytes;
    if (std::size_t(st.st_size) <= most) {
        bytes.emplace();
        bytes->resize(qsizetype(st.st_size));
        std::size_t done = 0;
        while (done < std::size_t(st.st_size)) {
            const ssize_t got = ::read(fd, bytes->data() + done, std::size_t(st.st_size) - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += std::size_t(got);
        }
        bytes->resize(qsizetype(done));
    }
    ::close(fd);
    return bytes;
}

}  // namespace game
