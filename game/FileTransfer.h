#pragma once
// Copying a picture so that nothing is ever lost: the target is written as a
// temporary beside it and renamed over it only once every byte is on disk.
#include <QString>

namespace game {

// False, with nothing changed, when the source cannot be read, the target is
// the source itself (hard links included), failIfExists meets an existing
// target, or any write fails.
bool CopyFileTo(const QString& source, const QString& target, bool failIfExists);

// Removes the file at once (no recycle bin).
bool DeleteFile(const QString& path);

}  // namespace game
