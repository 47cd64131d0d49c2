#include "ThumbnailPng.h"

#include <csetjmp>
#include <cstdint>
#include <png.h>

namespace platform {
namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kSignatureSize = 8;
// The signature, then IHDR's length, type, and 13 bytes of data and a CRC.
constexpr qsizetype kHeaderEnd = kSignatureSize + 8 + 13 + 4;

std::uint32_t U32At(const QByteArray& bytes, qsizetype at) {
    std::uint32_t v = 0;
    for (qsizetype i = at; i < at + 4; ++i) v = v << 8 | std::uint8_t(bytes[i]);
    return v;
}

bool Storable(const QByteArray& key, const QByteArray& value) {
    return !key.isEmpty() && key.size() <= 79 && !key.contains('\0') && !value.contains('\0');
}

void Append(png_structp png, png_bytep data, png_size_t size) {
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(size));
}
void Flush(png_structp) {}
void Ignore(png_structp, png_const_charp) {}

// libpng reports failure by longjmp, so nothing here owns anything a jump
// would skip: the image, texts and output belong to the caller.
bool Encode(const QImage& image, png_text* texts, int count, QByteArray& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, Ignore);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (count > 0) png_set_text(png, info, texts, count);
    // A thumbnail is small and made often: one filter (each byte less its
    // left neighbour) and zlib's quickest level in runs take a third of the
    // time of the adaptive filters at the usual level, for a file no larger.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, 3);  // Z_RLE
    png_write_info(png, info);
    // Pixels are 0xFFRRGGBB words: blue first in memory, and a byte to drop.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < image.height(); ++y) png_write_row(png, image.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

QByteArray EncodePng(const QImage& picture, const PngTexts& texts) {
    if (picture.isNull()) return {};
    const QImage image = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    std::vector<png_text> chunks;
    for (const auto& [key, value] : texts) {
        if (!Storable(key, value)) return {};
        png_text chunk{};
        // Plain tEXt whatever the length: every reader of the cache knows it.
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        chunk.key = const_cast<char*>(key.constData());
        chunk.text = const_cast<char*>(value.constData());
        chunk.text_length = std::size_t(value.size());
        chunks.push_back(chunk);
    }
    QByteArray out;
    if (!Encode(image, chunks.data(), int(chunks.size()), out)) return {};
    return out;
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

PngTexts PngLeadingTexts(const QByteArray& bytes) {
    PngTexts texts;
    if (!PngHeaderSize(bytes)) return texts;
    // Each chunk: its length, its type, its data and a check word.
    for (qsizetype at = kSignatureSize; at + 12 <= bytes.size();) {
        const std::uint32_t length = U32At(bytes, at);
        if (length > std::uint32_t(bytes.size() - at - 12)) break;
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "IDAT" || type == "IEND") break;
        if (type == "tEXt") {
            const QByteArray data = bytes.mid(at + 8, qsizetype(length));
            const qsizetype nul = data.indexOf('\0');
            if (nul > 0) texts.emplace_back(data.left(nul), data.mid(nul + 1));
        }
        at += 12 + qsizetype(length);
    }
    return texts;
}

}  // namespace platform
