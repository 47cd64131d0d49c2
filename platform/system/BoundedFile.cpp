/*
 * Lends a QByteArray's own buffer to the regular-file reader through a sizing callback.
 */
#include "BoundedFile.h"

#include "PathBytes.h"
#include "RegularFile.h"

namespace platform {

std::optional<QByteArray> ReadBoundedFile(const QString& path, std::size_t most) {
    QByteArray bytes;
    const bool read = ReadRegularFileInto(PathToBytes(path).constData(), most, [&bytes](std::size_t n) {
        bytes.resize(qsizetype(n));
        return bytes.data();
    });
    // An empty file also leaves bytes empty, so only this flag tells failure.
    if (!read) return std::nullopt;
    return bytes;
}

}  // namespace platform
