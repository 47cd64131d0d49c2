#pragma once
// The image control's loader for bitmap files: decodes straight into the
// 32-bit image that is painted. Throws the loader's errors (bitmap/BitmapErrors.h).
#include <QImage>
#include <QString>
#include <span>

#include "../bitmap/BitmapDecoder.h"

namespace platform {

QImage LoadPicture(const QString& path);
// The path's bytes as the file system has them; abandoned as the decoder takes it.
QImage LoadPicture(const QByteArray& path, const bitmap::Abandoned& abandoned = {});

}  // namespace platform
