#pragma once
// A thumbnail made with the program's own loader and shrink: the picture
// decoded and its areas averaged, as the view does.
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace platform {

// The size of a thumbnail of a picture of size picture: its shape kept, its
// longest side longest, never enlarged, never less than a pixel a side.
QSize ThumbnailSize(QSize picture, int longest);

// The thumbnail of the bitmap at path (the name's bytes), and in pictureSize
// the picture's own size. An uncompressed picture that the area average
// shrinks is shrunk as its rows are read; any other is decoded into work,
// whose memory the next call reuses. The pixels are SmoothScaled's of the
// decoded picture either way. Throws the loader's errors.
QImage MakeThumbnail(const QByteArray& path, int longest, QImage& work, QSize& pictureSize);
QImage MakeThumbnail(const QByteArray& path, int longest, QImage& work);

}  // namespace platform
