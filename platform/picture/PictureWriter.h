#pragma once
// Writing a picture in the format a target's name asks for: a copy to
// share.png is a PNG a browser or a chat takes, not a bitmap under a PNG name.
#include <QImage>
#include <string_view>

namespace platform {

// Bitmap: a whole file's copy stays its own bytes, as it always was; a new
// picture (a region of one) is encoded as a new bitmap.
enum class PictureFormat { Bitmap, Png, Jpeg, Webp };

// By the name's extension, letter case aside: .png, .jpg or .jpeg, .webp.
// .bmp, no extension and any other one are Bitmap: a name this program
// writes no format for keeps the copy of the bytes it always made.
PictureFormat FormatForName(std::string_view name);

// Whether this system's toolkit can write format: WebP needs the image
// formats plugin (qt6-image-formats-plugins), the others are built in.
bool CanEncode(PictureFormat format);

// Encodes picture into the open file fd at its position: PNG lossless, JPEG
// and WebP at quality 92, a bitmap as the toolkit writes one. False when the
// format cannot be written here, or any write fails. Safe on any thread.
bool EncodePicture(const QImage& picture, PictureFormat format, int fd);

}  // namespace platform
