// A file that ends before the data it announces is "Stream read error",
// wherever it is cut: in a header, in the colour table, in the masks, in the
// pixels, or in an RLE stream before its end-of-picture code.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/bitmap/BitmapDecoder.h"
#include "platform/bitmap/BitmapErrors.h"
#include "tools/bmpwriter/MakeBmp.h"

using namespace bitmap;
using bmpwriter::BmpSpec;
using bmpwriter::MakeBmp;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr char kReadError[] = "Stream read error";

std::string ErrorOf(const std::function<void()>& decode) {
    try {
        decode();
        return "";
    } catch (const EBitmapError& e) {
        return e.what();
    }
}

Allocator Pixels() {
    return [](int w, int h) {
        static std::vector<std::uint32_t> pixels;
        pixels.assign(std::size_t(w) * h, 0);
        return PixelBuffer{reinterpret_cast<std::uint8_t*>(pixels.data()), std::size_t(w) * 4};
    };
}

BmpSpec Paletted(int bitCount, std::uint32_t headerSize) {
    BmpSpec s;
    s.bitCount = bitCount;
    s.headerSize = headerSize;
    s.palette.assign(std::size_t(1) << bitCount, 0x102030);
    s.pixel = [bitCount](int x, int y) { return std::uint32_t(x + y) % (1u << bitCount); };
    return s;
}

// An RLE picture of 4x4: runs, an absolute run with its padding byte, a delta,
// end of line codes and the end-of-picture code last.
Bytes Rle(std::uint32_t compression) {
    BmpSpec s = Paletted(compression == 1 ? 8 : 4, 40);
    s.compression = compression;
    Bytes out = MakeBmp(s);
    out.resize(out[10] | out[11] << 8);
    const Bytes codes = compression == 1 ? Bytes{2, 1, 0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 3, 5, 0, 1}
                                         : Bytes{4, 0x12, 0, 0, 0, 3, 0x12, 0x30, 0, 2, 0, 1, 1, 5, 0, 1};
    out.insert(out.end(), codes.begin(), codes.end());
    return out;
}

// BI_ALPHABITFIELDS: four masks after the 40-byte header.
Bytes AlphaBitFields() {
    BmpSpec s;
    s.bitCount = 32;
    Bytes out = MakeBmp(s);
    const std::uint32_t masks[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000u};
    Bytes withMasks(out.begin(), out.begin() + 54);
    for (std::uint32_t m : masks)
        for (int b = 0; b < 4; ++b) withMasks.push_back(std::uint8_t(m >> (8 * b)));
    withMasks.insert(withMasks.end(), out.begin() + 54, out.end());
    bmpwriter::PutU32(withMasks, 10, 54 + 16);
    bmpwriter::PutU32(withMasks, 30, 6);
    return withMasks;
}

struct WholeFile {
    const char* name;
    std::function<Bytes()> make;
    // The last row's padding, which a file may leave out.
    std::size_t optionalTail = 0;
};

const WholeFile kFiles[] = {
    {"os2_1bit", [] { return MakeBmp(Paletted(1, 12)); }, 3},
    {"os2_8bit", [] { return MakeBmp(Paletted(8, 12)); }},
    {"windows_4bit", [] { return MakeBmp(Paletted(4, 40)); }, 2},
    {"windows_8bit", [] { return MakeBmp(Paletted(8, 40)); }},
    {"windows_8bit_v5", [] { return MakeBmp(Paletted(8, 124)); }},
    {"rgb_24bit", [] { return MakeBmp(BmpSpec{}); }},
    {"rgb_16bit_bitfields", [] {
         BmpSpec s;
         s.bitCount = 16;
         s.compression = 3;
         s.masks = {0xF800, 0x07E0, 0x001F};
         return MakeBmp(s);
     }},
    {"alpha_bitfields_32bit", AlphaBitFields},
    {"rle8", [] { return Rle(1); }},
    {"rle4", [] { return Rle(2); }},
};

TEST(TruncatedFiles, EveryCutShortOfTheWholeFileIsAStreamReadError) {
    QTemporaryDir folder;
    for (const WholeFile& kind : kFiles) {
        SCOPED_TRACE(kind.name);
        const Bytes whole = kind.make();
        ASSERT_EQ(ErrorOf([&] { DecodeBitmap(whole, Pixels()); }), "") << "the whole file must decode";
        int wrong = 0;
        for (std::size_t length = 1; length < whole.size() - kind.optionalTail; ++length) {
            const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
            const std::string path = (folder.path() + "/cut.bmp").toStdString();
            bmpwriter::WriteBytes(path, cut);
            const std::string inMemory = ErrorOf([&] { DecodeBitmap(cut, Pixels()); });
            const std::string fromFile = ErrorOf([&] { DecodeBitmapFile(path, Pixels()); });
            if (inMemory != kReadError || fromFile != kReadError) {
                if (++wrong <= 3)
                    ADD_FAILURE() << "cut at " << length << " of " << whole.size() << ": \"" << inMemory << "\" / \""
                                  << fromFile << "\"";
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(TruncatedFiles, AnOs2HeightIsNeverTakenForATopDownOne) {
    // 65532 rows announced, 4 stored: as a signed 16-bit number the height
    // would read as -4, a whole top-down picture.
    BmpSpec s = Paletted(8, 12);
    s.height = 4;
    Bytes file = MakeBmp(s);
    bmpwriter::PutU16(file, 20, 65532);
    EXPECT_EQ(ErrorOf([&] { DecodeBitmap(file, Pixels()); }), kReadError);
}

}  // namespace
