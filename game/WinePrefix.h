#pragma once
// Reading a Wine prefix the way Windows programs inside it see it.
#include <QString>
#include <QStringList>
#include <optional>

namespace game {

// The folder that a Windows path names inside prefix: its drive letter through
// the prefix's dosdevices/ (c: is usually ../drive_c), then each component
// matched without regard to letter case, as Windows matches names. Components
// past the last one found on disk are kept as written. Empty when the path has
// no drive the prefix knows, or is not a plain drive path.
std::optional<QString> MapWindowsPath(const QString& prefix, const QString& windowsPath);

// A drive letter and a colon first, as Windows paths begin.
bool LooksLikeDrivePath(const QString& path);


}  // namespace game
