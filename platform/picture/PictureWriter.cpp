#include "PictureWriter.h"

#include <QFile>
#include <QImageWriter>
#include <algorithm>
#include <cctype>
#include <string>

namespace platform {
namespace {

// What the toolkit calls each format. A bitmap is encoded only when it is a
// new picture (a region of one); a whole file's copy stays its bytes.
const char* WriterName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Png: return "png";
        case PictureFormat::Jpeg: return "jpeg";
        case PictureFormat::Webp: return "webp";
        case PictureFormat::Bitmap: return "bmp";
    }
    return nullptr;
}

// Small enough to send, and the game's text stays legible. PNG's "quality" is
// only its compression level and never loses anything: the toolkit's default.
constexpr int kLossyQuality = 92;

}  // namespace

PictureFormat FormatForName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return PictureFormat::Bitmap;
    std::string ext(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == "png") return PictureFormat::Png;
    if (ext == "jpg" || ext == "jpeg") return PictureFormat::Jpeg;
    if (ext == "webp") return PictureFormat::Webp;
    return PictureFormat::Bitmap;
}

bool CanEncode(PictureFormat format) {
    const char* name = WriterName(format);
    return name != nullptr && QImageWriter::supportedImageFormats().contains(name);
}

bool EncodePicture(const QImage& picture, PictureFormat format, int fd) {
    if (!CanEncode(format) || picture.isNull()) return false;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) return false;
    QImageWriter writer(&file, WriterName(format));
    if (format != PictureFormat::Png) writer.setQuality(kLossyQuality);
    return writer.write(picture) && file.flush() && file.error() == QFileDevice::NoError;
}

}  // namespace platform
