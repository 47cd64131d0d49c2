#pragma once
// The image control's loader for bitmap files: decodes straight into the
// 32-bit image that is painted. Throws the loader's errors (bitmap/BitmapErrors.h).
#include <QImage>
#include <QSize>
#include <QString>
#include <cstddef>
#include <functional>
#include <span>

#include "../bitmap/BitmapDecoder.h"

namespace platform {

QImage LoadPicture(const QString& path);
// The path's bytes as the file system has them; abandoned as the decoder takes it.
QImage LoadPicture(const QByteArray& path, const bitmap::Abandoned& abandoned = {});
// The same for a picture wanted only at that size: one of another size is
// not decoded and takes no memory, and the answer is an empty image.
QImage LoadPictureOfSize(const QByteArray& path, QSize only, const bitmap::Abandoned& abandoned = {});
// The same into pages of its own, given back to the system the moment the
// image goes, never kept as the spare: for a picture decoded only to be
// scaled, beside the window's.
QImage LoadPictureOfSizeApart(const QByteArray& path, QSize only, const bitmap::Abandoned& abandoned = {});
// The same for the window's next picture in place of the one it shows:
// letShownGo is called once the file's headers are read, before any pixel
// memory is taken, so that the shown picture's block, given back then, takes
// the new one (it is then the pool's spare). A file refused by its headers
// leaves the shown picture as it was; one that fails past them (a read error
// in its pixels) has let it go.
QImage LoadPictureInPlaceOf(const QByteArray& path, QSize only, const std::function<void()>& letShownGo);

// A picture wanted only as its view, where viewFor(size) is the size the view
// shows a picture of that size at (empty: as it is). Where that is a shrink
// SmoothScaled makes of its own (SmoothScaledOfRowsTakes) and the file's rows
// can be had by range, the rows go from the file straight into the shrink,
// and the full picture is never decoded nor its memory taken: the answer is
// the view, bit for bit SmoothScaled of the decoded picture. Anything else
// answers a null view, for the caller to decode the picture whole. picture
// is the picture's size once its headers are read. The decoder's errors.
QImage LoadPictureView(const QByteArray& path, const std::function<QSize(QSize)>& viewFor, QSize& picture,
                       const bitmap::Abandoned& abandoned = {});

// Whether a picture of size may have its pixels kept beside the shown one's,
// as the spare block or as the neighbour prepared ahead. A second 8K
// screenshot (133 MB) would hold more than the rest of the program and its
// toolkit twice over, and is decoded again in a few milliseconds.
bool KeptBesideTheShown(QSize size);

// The picture loaded next is expected to be of size: the pixel memory kept
// for reuse is given back unless it is of that size.
void ExpectPictureOfSize(QSize size);
// The spare block, if any, goes back to the system: the next picture will be
// decoded into the block of the one it replaces.
void LetSparePixelsGo();
// The bytes of pixel memory kept for the next picture; for tests.
std::size_t SparePixelBytesForTests();
// The pixel bytes mapped now (pictures held, the spare, pictures apart), and
// the blocks mapped since the start for pictures not apart; for tests.
std::size_t MappedPixelBytesForTests();
int PoolBlocksMappedForTests();

// The same into the caller's own memory: picture's pixels when it has the
// size decoded and nothing else holds them, else a new image. For work that
// decodes many pictures beside the window (thumbnails): the pool keeps one
// spare block for the window's next picture, which such work would take.
// An empty file leaves picture null, as LoadPicture gives it.
void LoadPictureInto(const QByteArray& path, QImage& picture);

}  // namespace platform
