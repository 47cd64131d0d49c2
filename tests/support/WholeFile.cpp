/*
 * Reads a file whole, and decodes bitmap bytes into a QImage that is allocated once the decoder
 * reports the size.
 */
#include "WholeFile.h"

#include <QFile>

#include "platform/bitmap/BitmapDecoder.h"

namespace testsupport {

std::vector<std::uint8_t> ReadWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

QImage DecodeInMemory(std::span<const std::uint8_t> bytes) {
    QImage image;
    bitmap::DecodeBitmap(bytes, [&image](int width, int height) {
        image = QImage(width, height, QImage::Format_RGB32);
        // QImage is null when the size is invalid or memory runs out, leaving no pixels to point
        // at.
        if (image.isNull()) return bitmap::PixelBuffer{};
        return bitmap::PixelBuffer{image.bits(), std::size_t(image.bytesPerLine())};
    });
    return image;
}

}  // namespace testsupport
