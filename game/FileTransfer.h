#pragma once
// Copying a picture so that nothing is ever lost: the target is written as a
// temporary beside it and put in place only once every byte is on disk. Paths
// are bytes, as the file system has them.
#include <QByteArray>

namespace game {

// False, with nothing changed, when the source is not a regular file or
// cannot be read, the target is the source itself (hard links included) or
// not a regular file, failIfExists meets an existing target, or any write
// fails. The copy keeps the source's permission bits and times.
bool CopyFileTo(const QByteArray& source, const QByteArray& target, bool failIfExists);

// Removes the file at once (no recycle bin).
bool DeleteFile(const QByteArray& path);

}  // namespace game
