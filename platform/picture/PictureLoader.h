#pragma once
// The image control's loader for bitmap files: decodes straight into the
// 32-bit image that is painted. Throws the loader's errors (bitmap/BitmapErrors.h).
#include <QImage>
#include <QString>
#include <span>

namespace platform {

QImage LoadPicture(const QString& path);
// The path's bytes as the file system has them.
QImage LoadPicture(const QByteArray& path);

}  // namespace platform
