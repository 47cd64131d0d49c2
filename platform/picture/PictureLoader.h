#pragma once
// The image control's loader for bitmap files: decodes straight into the
// 32-bit image that is painted. Throws the loader's errors (bitmap/BitmapErrors.h).
#include <QImage>
#include <QSize>
#include <QString>
#include <cstddef>
#include <span>

#include "../bitmap/BitmapDecoder.h"

namespace platform {

QImage LoadPicture(const QString& path);
// The path's bytes as the file system has them; abandoned as the decoder takes it.
QImage LoadPicture(const QByteArray& path, const bitmap::Abandoned& abandoned = {});
// The same for a picture wanted only at that size: one of another size is
// not decoded and takes no memory, and the answer is an empty image.
QImage LoadPictureOfSize(const QByteArray& path, QSize only, const bitmap::Abandoned& abandoned = {});

// Whether a picture of size may have its pixels kept beside the shown one's,
// as the spare block or as the neighbour prepared ahead. A second 8K
// screenshot (133 MB) would hold more than the rest of the program and its
// toolkit twice over, and is decoded again in a few milliseconds.
bool KeptBesideTheShown(QSize size);

// The picture loaded next is expected to be of size: the pixel memory kept
// for reuse is given back unless it is of that size.
void ExpectPictureOfSize(QSize size);
// The bytes of pixel memory kept for the next picture; for tests.
std::size_t SparePixelBytesForTests();

// The same into the caller's own memory: picture's pixels when it has the
// size decoded and nothing else holds them, else a new image. For work that
// decodes many pictures beside the window (thumbnails): the pool keeps one
// spare block for the window's next picture, which such work would take.
// An empty file leaves picture null, as LoadPicture gives it.
void LoadPictureInto(const QByteArray& path, QImage& picture);

}  // namespace platform
