#pragma once
// Other programs' files, read whole when they are regular files of sane size.
#include <QByteArray>
#include <QString>
#include <optional>

namespace game {

// Empty when the file is missing, not a regular file, unreadable or larger than most.
std::optional<QByteArray> ReadSmallFile(const QString& path, std::size_t most);

}  // namespace game
