#pragma once
// The PNG side of a thumbnail: written with its keys as plain tEXt chunks
// (what every reader of the cache understands; Qt's own writer compresses
// the longer values into zTXt) by libpng itself, as Qt cannot be told to
// spare its effort; and a file's own word on its size, taken before any of
// it is decoded.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

using PngTexts = std::vector<std::pair<QByteArray, QByteArray>>;

// The image as an opaque PNG with texts (keys of 1 to 79 Latin-1
// characters, values Latin-1 without NUL) before the pixels; empty when it
// cannot be encoded or a text cannot be stored.
QByteArray EncodePng(const QImage& image, const PngTexts& texts);

// The width and height the header of a PNG file says, or nothing when bytes
// do not begin as a PNG file does.
std::optional<QSize> PngHeaderSize(const QByteArray& bytes);

// The plain tEXt chunks a PNG file holds before its pixels, read without
// decoding anything: enough to tell whose thumbnail a file is, not that the
// rest of it is whole.
PngTexts PngLeadingTexts(const QByteArray& bytes);

}  // namespace platform
