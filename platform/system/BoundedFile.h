#pragma once
// Files of other programs and our own settings, read whole when they are
// regular files no larger than a bound fit for what they are.
#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// Empty when the file is missing, not a regular file, unreadable or larger
// than most bytes; errno says which.
std::optional<QByteArray> ReadBoundedFile(const QString& path, std::size_t most);

}  // namespace platform
