/*
 * Reads a whole file through ReadRegularFile, encoding the path to file-system bytes first and
 * copying the result into a QByteArray.
 */
#include "SmallFile.h"

#include <QFile>

#include "platform/system/RegularFile.h"

namespace game {

std::optional<QByteArray> ReadSmallFile(const QString& path, std::size_t most) {
    const auto bytes = platform::ReadRegularFile(QFile::encodeName(path).constData(), most);
    if (!bytes) return std::nullopt;
    return QByteArray::fromStdString(*bytes);
}

}  // namespace game
