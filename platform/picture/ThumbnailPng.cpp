#include "ThumbnailPng.h"

#include <QBuffer>
#include <QImageWriter>
#include <array>
#include <cstdint>

namespace platform {
namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kSignatureSize = 8;
// The signature, then IHDR's length, type, and 13 bytes of data and a CRC.
constexpr qsizetype kHeaderEnd = kSignatureSize + 8 + 13 + 4;

// A thumbnail is small and made often: zlib's quickest level (Qt's quality
// 80; from 90 up it stores the rows uncompressed) takes three quarters of the
// default's time for a file a tenth larger.
constexpr int kQuality = 80;

std::uint32_t Crc32(const QByteArray& bytes, qsizetype from) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (qsizetype i = from; i < bytes.size(); ++i) c = table[(c ^ std::uint8_t(bytes[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutU32(QByteArray& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

std::uint32_t U32At(const QByteArray& bytes, qsizetype at) {
    std::uint32_t v = 0;
    for (qsizetype i = at; i < at + 4; ++i) v = v << 8 | std::uint8_t(bytes[i]);
    return v;
}

bool Storable(const QByteArray& key, const QByteArray& value) {
    return !key.isEmpty() && key.size() <= 79 && !key.contains('\0') && !value.contains('\0');
}

QByteArray TextChunk(const QByteArray& key, const QByteArray& value) {
    QByteArray chunk;
    PutU32(chunk, std::uint32_t(key.size() + 1 + value.size()));
    chunk += "tEXt";
    chunk += key;
    chunk += '\0';
    chunk += value;
    PutU32(chunk, Crc32(chunk, 4));
    return chunk;
}

}  // namespace

QByteArray EncodePng(const QImage& image, const PngTexts& texts) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(kQuality);
    if (!writer.write(image) || !PngHeaderSize(png)) return {};
    QByteArray chunks;
    for (const auto& [key, value] : texts) {
        if (!Storable(key, value)) return {};
        chunks += TextChunk(key, value);
    }
    return png.insert(kHeaderEnd, chunks);
}

std::optional<QSize> PngHeaderSize(const QByteArray& bytes) {
    if (bytes.size() < kHeaderEnd || !bytes.startsWith(QByteArray(kSignature, kSignatureSize)) ||
        U32At(bytes, kSignatureSize) != 13 || bytes.mid(kSignatureSize + 4, 4) != "IHDR")
        return std::nullopt;
    const std::uint32_t width = U32At(bytes, kSignatureSize + 8), height = U32At(bytes, kSignatureSize + 12);
    // The format allows up to 2^31 - 1 a side; anything past int is no thumbnail.
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return std::nullopt;
    return QSize(int(width), int(height));
}

}  // namespace platform
