#include "PictureLoader.h"

#include <QFile>

#include "../bitmap/BitmapDecoder.h"
#include "../bitmap/BitmapErrors.h"

namespace platform {

QImage DecodePicture(std::span<const std::uint8_t> bytes) {
    QImage image;
    bitmap::DecodeBitmap(bytes, [&](int w, int h) {
        image = QImage(w, h, QImage::Format_RGB32);
        if (image.isNull()) return bitmap::PixelBuffer{};
        return bitmap::PixelBuffer{image.bits(), std::size_t(image.bytesPerLine())};
    });
    return image;
}

QImage LoadPicture(const QString& path) {
    const std::vector<std::uint8_t> bytes = bitmap::ReadWholeFile(QFile::encodeName(path).toStdString());
    return DecodePicture(bytes);
}

}  // namespace platform
