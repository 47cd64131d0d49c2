/*
 * Checks the BMP decoder through a byte buffer, a file path and the picture loader, and the row
 * converter on its own. Most inputs start as a BmpSpec that MakeBmp turns into file bytes; tests
 * then overwrite header fields at their offsets, cut bytes off the end or put RLE codes in place
 * of the pixels. Refusals are compared by error text, and good pictures with colours worked out
 * here, with Qt's reader or with a second decode by another route. The decoder asks a callback for
 * its output buffer, which lets the tests count allocations and tell an early refusal from a late
 * one. Decoded pixels run from the top row down, while a file with a positive height stores its
 * bottom row first, so several tests flip y.
 */
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <climits>
#include <cstring>
#include <functional>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/bitmap/BitmapDecoder.h"
#include "platform/bitmap/BitmapErrors.h"
#include "platform/bitmap/RowConverter.h"
#include "platform/picture/PictureLoader.h"
#include "tools/bmpwriter/MakeBmp.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WholeFile.h"

using namespace bitmap;
using bmpwriter::BmpSpec;
using bmpwriter::MakeBmp;
using bmpwriter::PutU16;
using bmpwriter::PutU32;
using Bytes = std::vector<std::uint8_t>;

namespace {

// These texts are compared whole with what() of the thrown error, so a change of wording in the
// decoder must be made here too.
constexpr char kNotValid[] = "Bitmap image is not valid";
constexpr char kReadError[] = "Stream read error";
constexpr char kResources[] = "Out of system resources";

// Returns the text of the decoder's error, or an empty string when the decode succeeds. An
// exception of another type is not caught here and fails the calling test. The count goes up once
// for each buffer the decoder asks for, so a caller can tell whether the refusal came before or
// after that.
std::string ErrorOf(const Bytes& file, int* allocations = nullptr) {
    try {
        DecodeBitmap(file, [&](int w, int h) {
            if (allocations) ++*allocations;
            // The decoder writes into this buffer after the callback has returned, so it must
            // outlive the callback; being static, it also serves later calls.
            static std::vector<std::uint32_t> pixels;
            pixels.assign(std::size_t(w) * h, 0);
            // The second value is the distance between rows in bytes: four for each pixel, with no
            // gap between rows.
            return PixelBuffer{reinterpret_cast<std::uint8_t*>(pixels.data()), std::size_t(w) * 4};
        });
        return "";
    } catch (const EBitmapError& e) {
        return e.what();
    }
}

// A well-formed file for the malformed cases to damage, so that the one field they change is what
// gets refused. The fields they overwrite are little-endian, at the standard offsets: 10 pixel
// offset, 14 header size, 18 width, 22 height, 26 planes, 28 bit count, 30 compression, 46 colour
// count.
Bytes Base(int bitCount = 24) {
    BmpSpec s;
    s.bitCount = bitCount;
    // Up to 8 bits a pixel is an index, so the palette gets its full 2^bitCount entries: 2 for 1
    // bit, 256 for 8.
    if (bitCount <= 8) s.palette.assign(std::size_t(1) << bitCount, 0x102030);
    return MakeBmp(s);
}

// Builds an RLE file around hand-written codes: MakeBmp supplies the headers and palette, and the
// codes replace whatever pixel data it wrote. Compression 1 means 8-bit indexes, 2 means 4-bit
// ones. In the codes, index 0 is black, 1 red, 2 green and 3 blue.
Bytes Rle(std::uint32_t compression, int w, int h, Bytes codes, bool topDown = false) {
    BmpSpec s;
    s.width = w;
    s.height = topDown ? -h : h;
    s.bitCount = compression == 1 ? 8 : 4;
    s.compression = compression;
    s.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    Bytes out = MakeBmp(s);
    // Two bytes of the four-byte pixel offset are enough here: the headers and a four-entry
    // palette end far below 65536.
    const std::uint32_t at = out[10] | out[11] << 8;
    out.resize(at);
    out.insert(out.end(), codes.begin(), codes.end());
    return out;
}

// One damaged file and the refusal it must get. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct MalformedCase {
    const char* name;
    // A function and not the bytes themselves, so a file is built when its own test runs and not
    // while the table is set up.
    std::function<Bytes()> make;
    const char* error;
    // Only an RLE stream can prove itself wrong after the picture was made.
    int allocations = 0;
};

// The RLE cases with one allocation fail while their codes are being read. A run {5, 1} is one
// pixel too long for a row of 4; the delta {0, 2, 0, 3} climbs three rows in a picture of two; in
// a picture of one row a first end of line is accepted, but a pixel or a second end of line after
// it is not. RleTopDown and RleHugeFromFewBytes are settled by the header alone, so they expect no
// allocation.
const MalformedCase kMalformed[] = {
    {"ShortFileHeader", [] { return Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}; }, kReadError},
    {"NoSignature", [] { Bytes b = Base(); b[0] = 'X'; return b; }, kNotValid},
    {"NoSignatureShortFile", [] { return Bytes(20, 'Z'); }, kNotValid},
    {"CutInInfoHeader", [] { Bytes b = Base(); b.resize(30); return b; }, kReadError},
    {"CutBeforeHeaderSize", [] { Bytes b = Base(); b.resize(16); return b; }, kReadError},
    {"TwoPlanes", [] { Bytes b = Base(); PutU16(b, 26, 2); return b; }, kNotValid},
    {"UnknownHeaderSize", [] { Bytes b = Base(); PutU32(b, 14, 20); return b; }, kNotValid},
    {"BitCount7", [] { Bytes b = Base(); PutU16(b, 28, 7); return b; }, kNotValid},
    {"BitCount64", [] { Bytes b = Base(); PutU16(b, 28, 64); return b; }, kNotValid},
    {"UnknownCompression", [] { Bytes b = Base(); PutU32(b, 30, 9); return b; }, kNotValid},
    {"EmbeddedJpeg", [] { Bytes b = Base(); PutU32(b, 30, 4); return b; }, kNotValid},
    {"EmbeddedPng", [] { Bytes b = Base(); PutU32(b, 30, 5); return b; }, kNotValid},
    {"ZeroWidth", [] { Bytes b = Base(); PutU32(b, 18, 0); return b; }, kNotValid},
    {"NegativeWidth", [] { Bytes b = Base(); PutU32(b, 18, std::uint32_t(-5)); return b; }, kNotValid},
    {"ZeroHeight", [] { Bytes b = Base(); PutU32(b, 22, 0); return b; }, kNotValid},
    {"HeightIntMin", [] { Bytes b = Base(); PutU32(b, 22, 0x80000000u); return b; }, kNotValid},
    {"OffBitsInsideHeaders", [] { Bytes b = Base(); PutU32(b, 10, 40); return b; }, kNotValid},
    {"OffBitsPastEnd", [] { Bytes b = Base(); PutU32(b, 10, std::uint32_t(b.size() + 1)); return b; }, kReadError},
    {"TooManyColours", [] { Bytes b = Base(8); PutU32(b, 46, 257); return b; }, kNotValid},
    {"PaletteCut", [] { Bytes b = Base(8); b.resize(54 + 100); PutU32(b, 10, 0); return b; }, kReadError},
    {"PixelsCut", [] { Bytes b = Base(); b.resize(b.size() - 13); return b; }, kReadError},
    // Found by fuzzing: no bfOffBits, and the file ends inside the masks' follow-up.
    {"NoOffBitsPixelsPastTheEnd",
     [] {
         // The file header's 14 bytes, the info header's 40 and three masks of 4 make 66, so the
         // cut at 67 leaves a single byte for the pixels. With the offset field at zero, the
         // decoder has to work out for itself where they start.
         BmpSpec s; s.bitCount = 32; s.compression = 3; s.masks = {0xFF0000, 0xFF00, 0xFF};
         Bytes b = MakeBmp(s);
         PutU32(b, 10, 0);
         b.resize(67);
         return b;
     }, kReadError},
    {"RleOnWrongBitCount", [] { Bytes b = Base(24); PutU32(b, 30, 1); return b; }, kNotValid},
    {"BitfieldsOn24Bits", [] { Bytes b = Base(24); PutU32(b, 30, 3); return b; }, kNotValid},
    {"ZeroMask",
     [] {
         // Red and green are the usual 5-6-5 masks; blue is left with no bits at all.
         BmpSpec s; s.bitCount = 16; s.compression = 3; s.masks = {0xF800, 0x07E0, 0};
         return MakeBmp(s);
     }, kNotValid},
    {"OverlappingMasks",
     [] {
         // Red and green both claim bit 16: 0xFF0000 & 0x01FF00 is 0x010000.
         BmpSpec s; s.bitCount = 32; s.compression = 3; s.masks = {0xFF0000, 0x01FF00, 0xFF};
         return MakeBmp(s);
     }, kNotValid},
    {"SplitMask",
     [] {
         // Red holds bits 12 to 15 and 20 to 23 with a gap between them. It shares no bit with
         // green or blue, so the gap is the one thing wrong.
         BmpSpec s; s.bitCount = 32; s.compression = 3; s.masks = {0xF0F000, 0x0F00, 0xFF};
         return MakeBmp(s);
     }, kNotValid},
    {"MaskBeyond16Bits",
     [] {
         // Red sits in bits 16 to 20, which a 16-bit pixel does not have, though the mask is
         // unbroken and overlaps nothing.
         BmpSpec s; s.bitCount = 16; s.compression = 3; s.masks = {0x1F0000, 0x07E0, 0x1F};
         return MakeBmp(s);
     }, kNotValid},
    {"BeyondTheCap", [] { Bytes b = Base(); PutU32(b, 18, 100000); PutU32(b, 22, 100000); return b; }, kResources},
    {"RleRunPastTheRow", [] { return Rle(1, 4, 2, {5, 1, 0, 1}); }, kNotValid, 1},
    {"RleAbsoluteRunPastTheRow", [] { return Rle(1, 4, 2, {0, 5, 1, 1, 1, 1, 1, 0, 0, 1}); }, kNotValid, 1},
    {"RleDeltaPastThePicture", [] { return Rle(1, 4, 2, {0, 2, 0, 3, 0, 1}); }, kNotValid, 1},
    {"RleRowsPastThePicture", [] { return Rle(1, 4, 1, {0, 0, 1, 1, 0, 1}); }, kNotValid, 1},
    {"RleTopDown", [] { return Rle(1, 4, 2, {0, 1}, true); }, kNotValid},
    {"Rle4RunPastTheRow", [] { return Rle(2, 3, 1, {4, 0x12, 0, 1}); }, kNotValid, 1},
    {"RleAbsoluteCut", [] { return Rle(1, 8, 1, {0, 6, 1, 1}); }, kReadError, 1},
    {"RleEndOfLineAfterTheTopRow", [] { return Rle(1, 4, 1, {4, 1, 0, 0, 0, 0, 0, 1}); }, kNotValid, 1},
    {"RleWithoutItsEnd", [] { return Rle(1, 4, 2, {4, 1, 0, 0, 4, 2}); }, kReadError, 1},
    {"RleHugeFromFewBytes", [] { Bytes b = Rle(1, 4, 1, {0, 1}); PutU32(b, 18, 16000); PutU32(b, 22, 16000); return b; }, kResources},
};

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

// The count is compared exactly, so it works both ways: a header fault must be found with no
// buffer asked for, and a fault in an RLE stream must be met after exactly one.
TEST_P(Malformed, IsRefusedWithItsErrorBeforeAnyAllocation) {
    int allocations = 0;
    EXPECT_EQ(ErrorOf(GetParam().make(), &allocations), GetParam().error);
    EXPECT_EQ(allocations, GetParam().allocations);
}

// Names each test after its row in the table, so a failure shows the case and not an index.
INSTANTIATE_TEST_SUITE_P(Inputs, Malformed, ::testing::ValuesIn(kMalformed),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(BitmapDecoder, TinyFileClaimingAHugePictureAllocatesNothing) {
    Bytes b = Base();
    // The headers end at byte 54, so no pixel byte is left, while 16000 by 16000 at 3 bytes a
    // pixel claims 768,000,000. The size alone is accepted, which is why the answer is a read
    // error and not the resources error of the larger picture in the table.
    b.resize(54);
    PutU32(b, 18, 16000);
    PutU32(b, 22, 16000);
    int allocations = 0;
    EXPECT_EQ(ErrorOf(b, &allocations), kReadError);
    EXPECT_EQ(allocations, 0);
}

// No bytes at all give a picture of size zero without an exception, unlike a file cut inside its
// header, which is a read error.
TEST(BitmapDecoder, EmptyFileIsAnEmptyPicture) {
    const Bitmap empty = DecodeBitmap(Bytes{});
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
}

// A file to make and the colours it must decode to. The expected colour is worked out from x and y
// without the decoder, with y counted from the top even where the file stores its rows the other
// way.
struct FormatCase {
    const char* name;
    BmpSpec spec;
    std::function<std::uint32_t(int x, int y)> expected;  // 0xRRGGBB
};

// Scales a 5-bit value to 0..255, rounded to nearest: it is v * 255 / 31 with both sides doubled
// so that half the divisor can be added as a whole number. For 16 that is (8160 + 31) / 62 = 132.
// The two functions below do the same for maxima of 63 and 1023.
std::uint32_t Scale5(std::uint32_t v) { return (v * 255 * 2 + 31) / 62; }
std::uint32_t Scale6(std::uint32_t v) { return (v * 255 * 2 + 63) / 126; }
std::uint32_t Scale10(std::uint32_t v) { return (v * 255 * 2 + 1023) / 2046; }

// The lambdas put into the cases copy the palette and the colour count, because they are called
// after this function and its loops have ended.
std::vector<FormatCase> FormatCases() {
    std::vector<FormatCase> cases;
    const std::vector<std::uint32_t> pal = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xABCDEF,
                                            0x7F7F7F, 0x010203, 0xFEDCBA, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x808000,
                                            0x008080, 0x800080};
    for (int bits : {1, 2, 4, 8}) {
        // These widths leave rows that end inside a byte or need padding: at 1 bit, 9 pixels take
        // 2 bytes and 33 take 5, padded to 4 and 8.
        for (int width : {1, 3, 7, 9, 33}) {
            BmpSpec s;
            s.width = width;
            s.height = 5;
            s.bitCount = bits;
            // At 8 bits there could be 256 colours, but the list above has 16, so the indexes stay
            // below that.
            const int colours = std::min<int>(1 << bits, 16);
            s.palette.assign(pal.begin(), pal.begin() + colours);
            s.pixel = [colours](int x, int y) { return std::uint32_t((x * 3 + y) % colours); };
            cases.push_back({"", s, [pal, colours](int x, int y) { return pal[(x * 3 + y) % colours]; }});
        }
    }
    // The three channels follow different formulas, so swapped channels or swapped axes show up.
    // At x 5, y 2 they are 200, 100 and 63, which is 0xC8643F.
    const auto colour = [](int x, int y) { return std::uint32_t(x * 40 % 256) << 16 | std::uint32_t(y * 50 % 256) << 8 | std::uint32_t((x + y) * 9 % 256); };
    // At 3 bytes a pixel these widths need all four amounts of row padding: 1 byte for width 1, 2
    // for width 2, 3 for width 3 and none for width 40.
    for (int width : {1, 2, 3, 5, 17, 40}) {
        BmpSpec s;
        s.width = width;
        s.height = 3;
        s.pixel = colour;
        cases.push_back({"", s, colour});
    }
    {
        BmpSpec s;  // top-down
        s.width = 6;
        // A negative height means the top row is stored first. The expected colours are the same
        // as for an upright file, so the decoder must not flip these rows.
        s.height = -4;
        s.pixel = colour;
        cases.push_back({"", s, colour});
    }
    {
        BmpSpec s;  // OS/2 core header, 3-byte palette entries
        s.headerSize = 12;
        s.width = 5;
        s.height = 3;
        s.bitCount = 8;
        s.palette.assign(pal.begin(), pal.end());
        // The core header has no colour count, so its table has the full 256 entries for 8 bits.
        // The pixels use the first 16; the rest are filler.
        s.palette.resize(256, 0x445566);
        s.pixel = [](int x, int y) { return std::uint32_t((x + y) % 16); };
        cases.push_back({"", s, [pal](int x, int y) { return pal[(x + y) % 16]; }});
    }
    // The longer V4 and V5 headers, with plain 32-bit pixels: the palette or pixel data start
    // further on than after the 40-byte header.
    for (std::uint32_t header : {108u, 124u}) {
        BmpSpec s;
        s.headerSize = header;
        s.width = 4;
        s.height = 4;
        s.bitCount = 32;
        s.pixel = colour;
        cases.push_back({"", s, colour});
    }
    {
        BmpSpec s;  // 16 bits, default 5-5-5
        s.width = 5;
        s.bitCount = 16;
        // Red is x, green is y and blue is x + y, five bits each. At x 4, y 1 the word is 0x1025,
        // which must decode to 33, 8 and 41.
        s.pixel = [](int x, int y) { return std::uint32_t(x << 10 | y << 5 | (x + y)); };
        cases.push_back({"", s, [](int x, int y) {
                             return Scale5(x) << 16 | Scale5(y) << 8 | Scale5(x + y);
                         }});
    }
    {
        BmpSpec s;  // 16 bits, 5-6-5 bit fields
        s.width = 6;
        s.bitCount = 16;
        s.compression = 3;
        // Green has six bits here, so it is scaled by 63 while red and blue are scaled by 31.
        s.masks = {0xF800, 0x07E0, 0x001F};
        s.pixel = [](int x, int y) { return std::uint32_t((x * 5) << 11 | (y * 9) << 5 | x); };
        cases.push_back({"", s, [](int x, int y) {
                             return Scale5(x * 5) << 16 | Scale6(y * 9) << 8 | Scale5(x);
                         }});
    }
    {
        BmpSpec s;  // 32 bits, 10-10-10 bit fields in a V5 header
        s.headerSize = 124;
        s.width = 3;
        s.bitCount = 32;
        s.compression = 3;
        s.masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
        // Blue is at its maximum of 1023 throughout and must come out as 255. Red goes up to 600,
        // so it needs all ten bits: 300 scales to 75.
        s.pixel = [](int x, int y) { return std::uint32_t((x * 300) << 20 | (y * 200) << 10 | 1023); };
        cases.push_back({"", s, [](int x, int y) {
                             return Scale10(x * 300) << 16 | Scale10(y * 200) << 8 | 255;
                         }});
    }
    return cases;
}

TEST(BitmapDecoder, EveryUncompressedFormatDecodesToItsColours) {
    for (const FormatCase& c : FormatCases()) {
        SCOPED_TRACE(testing::Message() << "bits " << c.spec.bitCount << " width " << c.spec.width << " height "
                                        << c.spec.height << " header " << c.spec.headerSize);
        const Bitmap b = DecodeBitmap(MakeBmp(c.spec));
        // The sizes are asserted before the loop because the loop indexes the pixels by them.
        ASSERT_EQ(b.width, c.spec.width);
        ASSERT_EQ(b.height, std::abs(c.spec.height));
        // Wrong pixels are counted and reported once, so a broken format gives one failure and not
        // one for each pixel. The comparison includes the top byte, which must be 0xFF.
        int wrong = 0;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (b.pixels[std::size_t(y) * b.width + x] != (0xFF000000u | c.expected(x, y))) ++wrong;
        EXPECT_EQ(wrong, 0);
    }
}

TEST(BitmapDecoder, RleWithDeltaAndEarlyEnd) {
    // Bottom row: a run of 2 red, absolute [green blue green], then a delta up one row;
    // there one blue at x 5; then the end of the picture leaves the top row untouched.
    const Bytes file = Rle(1, 6, 3, {2, 1, 0, 3, 2, 3, 2, 0, 0, 2, 0, 1, 1, 3, 0, 1});
    const Bitmap b = DecodeBitmap(file);
    ASSERT_EQ(b.width, 6);
    // Row 2 is the bottom row, the first one in the stream. The lookup drops the top byte so that
    // plain colours can be compared.
    const auto at = [&](int x, int y) { return b.pixels[std::size_t(y) * 6 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(0, 2), 0xFF0000u);
    EXPECT_EQ(at(1, 2), 0xFF0000u);
    EXPECT_EQ(at(2, 2), 0x00FF00u);
    EXPECT_EQ(at(3, 2), 0x0000FFu);
    EXPECT_EQ(at(4, 2), 0x00FF00u);
    // The delta left row 0 of the stream at x 5, so this pixel was skipped and keeps colour 0. The
    // delta moves straight up, which is why the blue pixel lands at x 5 of the next row.
    EXPECT_EQ(at(5, 2), 0x000000u);
    EXPECT_EQ(at(5, 1), 0x0000FFu);
    EXPECT_EQ(at(4, 1), 0x000000u);
    EXPECT_EQ(at(0, 0), 0x000000u);
}

// A 4-bit run carries two indexes in one byte and takes them in turn, high half first: 0x12 over
// five pixels gives 1, 2, 1, 2, 1, so an odd length ends on the high half.
TEST(BitmapDecoder, Rle4AlternatesNibbles) {
    const Bytes file = Rle(2, 5, 1, {5, 0x12, 0, 1});
    const Bitmap b = DecodeBitmap(file);
    const std::uint32_t expected[] = {0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00, 0xFF0000};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(b.pixels[x] & 0xFFFFFF, expected[x]) << x;
}

TEST(BitmapDecoder, ChannelScalingRoundsToNearest) {
    EXPECT_EQ(ScaleChannel(1, 1), 255);
    EXPECT_EQ(ScaleChannel(1, 2), 85);
    EXPECT_EQ(ScaleChannel(16, 5), 132);  // 16 * 255 / 31 = 131.6
    EXPECT_EQ(ScaleChannel(1023, 10), 255);
    EXPECT_EQ(ScaleChannel(512, 10), 128);  // 127.6
    // The full 32-bit value times 255 does not fit in 32 bits, so this row fails if the scaling is
    // done in arithmetic that narrow.
    EXPECT_EQ(ScaleChannel(0xFFFFFFFFu, 32), 255);
}

TEST(BitmapDecoder, AgreesWithQtsReaderOnPlainFiles) {
    for (int bits : {1, 4, 8, 24, 32}) {
        for (int width : {1, 13, 64, 131}) {
            SCOPED_TRACE(testing::Message() << "bits " << bits << " width " << width);
            BmpSpec s;
            s.width = width;
            s.height = 9;
            s.bitCount = bits;
            if (bits <= 8) {
                // The product passes 24 bits for the highest indexes (255 gives 0x10203FB), so the
                // mask keeps it a plain colour.
                for (int i = 0; i < (1 << bits); ++i) s.palette.push_back(std::uint32_t(i * 0x010305) & 0xFFFFFF);
                s.pixel = [bits](int x, int y) { return std::uint32_t((x * 7 + y * 3) % (1 << bits)); };
            }
            const Bytes file = MakeBmp(s);
            const QImage ours = testsupport::DecodeInMemory(file);
            // Qt may read palette files into an indexed image; converting to 32 bits lets both
            // pictures be compared as colours.
            QImage theirs = QImage::fromData(file.data(), int(file.size()), "BMP").convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(theirs.isNull());
            ASSERT_EQ(ours.size(), theirs.size());
            for (int y = 0; y < ours.height(); ++y)
                for (int x = 0; x < ours.width(); ++x)
                    ASSERT_EQ(ours.pixel(x, y) & 0xFFFFFF, theirs.pixel(x, y) & 0xFFFFFF) << x << "," << y;
        }
    }
}

TEST(PictureLoader, FilesThatCannotBeOpenedNameThemselves) {
    testsupport::ScopedUserFolders folders;
    const QString missing = folders.Root() + "/gone.bmp";
    // The second path is an existing folder: it must be refused with the same message as a name
    // that is not there.
    for (const QString& path : {missing, folders.Root()}) {
        try {
            platform::LoadPicture(path);
            // Records the failure without leaving the loop, so the other path is still tried.
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const EFOpenError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + path.toStdString());
        }
    }
}

}  // namespace

namespace {

TEST(PictureLoader, BigPicturesDecodedInBandsMatchTheWholeBufferDecode) {
    testsupport::ScopedUserFolders folders;
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        BmpSpec s;
        s.width = 4099;  // odd row padding and unaligned rows, across four bands
        s.height = 2111;
        s.bitCount = bits;
        // At 24 bits a row is 12297 bytes, padded to 12300; at 32 bits it is 16396 and needs no
        // padding.
        const Bytes file = MakeBmp(s);
        const QString path = folders.Root() + "/big.bmp";
        bmpwriter::WriteBytes(QFile::encodeName(path).toStdString(), file);
        const QImage banded = platform::LoadPicture(path);
        const Bitmap whole = DecodeBitmap(file);
        ASSERT_EQ(banded.size(), QSize(whole.width, whole.height));
        int wrong = 0;
        for (int y = 0; y < whole.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(banded.constScanLine(y));
            // Counts rows that differ in any byte, the top byte of each pixel included.
            wrong += std::memcmp(row, whole.pixels.data() + std::size_t(y) * whole.width, std::size_t(whole.width) * 4) != 0;
        }
        EXPECT_EQ(wrong, 0);
        // The two decodes could agree and both be wrong, so the very last pixel is also held
        // against the colour the file was made from.
        EXPECT_EQ(banded.pixel(4098, 2110) & 0xFFFFFF, s.pixel(4098, 2110) & 0xFFFFFF);
    }
}

// Pictures big enough for the streaming paths, each pixel checked against
// its colour worked out here: odd widths start rows off every alignment and
// leave a tail after the last whole block.
TEST(PictureLoader, BigPalettedAndSixteenBitPicturesDecodeEachPixelToItsColour) {
    testsupport::ScopedUserFolders folders;
    struct Case {
        int bits;
        std::function<std::uint32_t(int, int)> expected;
    };
    std::vector<std::uint32_t> palette;
    // The unsigned product wraps at 32 bits, and the shift leaves a 24-bit colour that changes a
    // lot from one index to the next.
    for (std::uint32_t i = 0; i < 256; ++i) palette.push_back((i * 0x9E3779B9u) >> 8);
    // Because 7 is odd, 256 neighbouring pixels go through all 256 indexes, so each row of 2053
    // uses the whole palette.
    const auto index = [](int x, int y) { return std::uint32_t(x * 7 + y * 13) & 255; };
    const auto word = [](int x, int y) { return std::uint32_t(x * 31 + y * 977) & 0xFFFF; };
    const Case cases[] = {
        {8, [&](int x, int y) { return palette[index(x, y)]; }},
        {16, [&](int x, int y) {
             // At x 1, y 1 the word is 1008: red 0, green 31 and blue 16, which must become 0, 125
             // and 132.
             const std::uint32_t v = word(x, y);
             return Scale5(v >> 11) << 16 | Scale6((v >> 5) & 63) << 8 | Scale5(v & 31);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        BmpSpec s;
        s.width = 2053;
        s.height = 1031;
        s.bitCount = c.bits;
        if (c.bits == 8) {
            s.palette = palette;
            s.pixel = index;
        } else {
            s.compression = 3;
            s.masks = {0xF800, 0x07E0, 0x001F};
            s.pixel = word;
        }
        const QString path = folders.Root() + "/big.bmp";
        bmpwriter::WriteBytes(QFile::encodeName(path).toStdString(), MakeBmp(s));
        const QImage image = platform::LoadPicture(path);
        ASSERT_EQ(image.size(), QSize(s.width, s.height));
        int wrong = 0;
        for (int y = 0; y < s.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
            for (int x = 0; x < s.width; ++x) wrong += row[x] != (0xFF000000u | (c.expected(x, y) & 0xFFFFFF));
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A big RLE8 picture against its uncompressed twin: runs of every length up
// to 255, absolute stretches, an early end of line, a delta across rows and
// the end of the picture before the top row, which leave colour 0 behind.
TEST(PictureLoader, BigRle8EqualsItsUncompressedTwin) {
    testsupport::ScopedUserFolders folders;
    const int w = 2053, h = 1031;
    // The divisor goes from 1 to 300 and changes with each pixel, so equal stretches and quick
    // changes alternate. In row 0 the first 43 values are 0, because the divisor is larger than x;
    // then come 9, 148, 74, 74.
    const auto value = [](int x, int y) { return std::uint8_t((x / (1 + (x * 7 + y) % 300)) * 37 + y); };
    // Zero from the start, so pixels the stream skips already have the colour index the decoder
    // must leave there.
    std::vector<std::uint8_t> twin(std::size_t(w) * h, 0);  // stored order: row 0 at the bottom
    Bytes codes;
    // Appends the codes for pixels from x up to but not including to, in stored row y, and writes
    // the same values into the twin. It writes no end of line; the caller adds that. Row 0 begins
    // with {43, 0}, {1, 9}, {1, 148}, {2, 74}.
    const auto encode = [&](int y, int from, int to) {
        for (int x = from; x < to;) {
            twin[std::size_t(y) * w + x] = value(x, y);
            int run = 1;
            while (x + run < to && run < 255 && value(x + run, y) == value(x, y)) twin[std::size_t(y) * w + x + run] = value(x, y), ++run;
            // An absolute stretch needs at least three pixels, since after a zero byte the values
            // 0, 1 and 2 mean end of line, end of picture and delta. One or two last pixels
            // therefore go out as runs.
            if (run >= 2 || to - x < 3) {
                codes.insert(codes.end(), {std::uint8_t(run), value(x, y)});
                x += run;
                continue;
            }
            // The stretch stops before a pixel that equals its right neighbour, so that pair can
            // start a run of its own. It also stops at 255, the most its length byte can hold.
            int len = 0;
            while (x + len < to && len < 255 && !(x + len + 1 < to && value(x + len, y) == value(x + len + 1, y))) ++len;
            if (len < 3) {
                // Too short for an absolute stretch, so one pixel goes out as a run of one and the
                // search starts again at the next. The twin already has this pixel from the top of
                // the loop.
                codes.insert(codes.end(), {1, value(x, y)});
                ++x;
                continue;
            }
            codes.insert(codes.end(), {0, std::uint8_t(len)});
            for (int i = 0; i < len; ++i) codes.push_back(twin[std::size_t(y) * w + x + i] = value(x + i, y));
            // Absolute data is padded to an even number of bytes; without this byte the decoder
            // would read the next code from the wrong place.
            if (len % 2 != 0) codes.push_back(0);
            x += len;
        }
    };
    for (int y = 0; y < h - 2; ++y) {
        if (y == 500) {
            encode(y, 0, 1000);  // the rest of the row is left
        } else if (y == 700) {
            encode(y, 0, 100);
            // Moves 50 right and 2 up, from x 100 in row 700 to x 150 in row 702. The rest of row
            // 700, the whole of row 701 and the first 150 pixels of row 702 stay at index 0.
            codes.insert(codes.end(), {0, 2, 50, 2});  // to x 150 two rows up
            encode(y + 2, 150, w);
            // Row 702 has just been written, so the loop must go on at 703 to stay in step with
            // the stream.
            y += 2;
        } else {
            encode(y, 0, w);
        }
        codes.insert(codes.end(), {0, 0});
    }
    codes.insert(codes.end(), {0, 1});  // the top two rows are left

    BmpSpec s;
    s.width = w;
    s.height = h;
    s.bitCount = 8;
    for (std::uint32_t i = 0; i < 256; ++i) s.palette.push_back((i * 0x9E3779B9u) >> 8);
    // The twin is in stored order, bottom row first, while MakeBmp asks for pixels counted from
    // the top, so y is flipped.
    s.pixel = [&](int x, int y) { return std::uint32_t(twin[std::size_t(h - 1 - y) * w + x]); };
    const QString plain = folders.Root() + "/plain.bmp", packed = folders.Root() + "/packed.bmp";
    bmpwriter::WriteBytes(QFile::encodeName(plain).toStdString(), MakeBmp(s));
    s.compression = 1;
    Bytes file = MakeBmp(s);
    // Cuts off the pixel data MakeBmp wrote and keeps the headers and palette. The offset is 54 +
    // 256 * 4 = 1078, which fits in the two bytes read here.
    file.resize(file[10] | file[11] << 8);
    file.insert(file.end(), codes.begin(), codes.end());
    bmpwriter::WriteBytes(QFile::encodeName(packed).toStdString(), file);

    const QImage expected = platform::LoadPicture(plain), got = platform::LoadPicture(packed);
    ASSERT_EQ(got.size(), QSize(w, h));
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        wrong += std::memcmp(got.constScanLine(y), expected.constScanLine(y), std::size_t(w) * 4) != 0;
    EXPECT_EQ(wrong, 0);
    // Stored row 500 is row 530 from the top, and its last pixel lies beyond x 1000, where
    // encoding stopped.
    EXPECT_EQ(got.pixel(w - 1, h - 1 - 500) & 0xFFFFFF, s.palette[0]);  // left by the early end of line
}

}  // namespace

namespace {

// The counterpart of ErrorOf for the route through a file on disk: an empty string means success.
// A caller that passes a vector gets the decoded pixels in it, rows packed without gaps; if the
// decoder fails before asking for a buffer, that vector is left as it was.
std::string FileErrorOf(const Bytes& file, std::vector<std::uint32_t>* pixels = nullptr) {
    testsupport::ScopedUserFolders folders;
    const std::string path = folders.Root().toStdString() + "/pic.bmp";
    bmpwriter::WriteBytes(path, file);
    std::vector<std::uint32_t> own;
    std::vector<std::uint32_t>& out = pixels ? *pixels : own;
    try {
        DecodeBitmapFile(path, [&](int w, int h) {
            out.assign(std::size_t(w) * std::size_t(h), 0);
            return PixelBuffer{reinterpret_cast<std::uint8_t*>(out.data()), std::size_t(w) * 4};
        });
        return "";
    } catch (const EBitmapError& e) {
        return e.what();
    }
}

TEST(BitmapBoundaries, TheLastRowNeedsNoPadding) {
    BmpSpec s;
    s.width = 5;  // 15 bytes a row, padded to 16
    s.height = 3;
    Bytes file = MakeBmp(s);
    // The file now holds 47 of its 48 pixel bytes, and the 45 that carry colour are still there.
    file.pop_back();  // the last row's padding byte
    const Bitmap whole = DecodeBitmap(file);
    EXPECT_EQ(whole.width, 5);
    std::vector<std::uint32_t> fromFile;
    EXPECT_EQ(FileErrorOf(file, &fromFile), "");
    EXPECT_EQ(fromFile, whole.pixels);
    file.pop_back();  // and now a pixel byte: that is missing data
    EXPECT_EQ(ErrorOf(file), kReadError);
    EXPECT_EQ(FileErrorOf(file), kReadError);
}

TEST(BitmapBoundaries, ColourTableTrimmedByAnEarlyPixelOffset) {
    BmpSpec s;
    s.width = 4;
    s.height = 2;
    s.bitCount = 8;
    s.palette = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    s.pixel = [](int x, int) { return std::uint32_t(x); };
    Bytes file = MakeBmp(s);
    ASSERT_EQ(file[10] | file[11] << 8, 54 + 4 * 4);  // four entries, while the header claims all 256
    // A count of zero stands for the full 256 colours, whose 1024 bytes would run to 1078, while
    // the pixels start at 70. The decoder has to end the table at the pixel offset, or it would
    // take pixels for colours and run past the end of this 78-byte file.
    PutU32(file, 46, 0);
    const Bitmap b = DecodeBitmap(file);
    ASSERT_EQ(b.width, 4);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b.pixels[std::size_t(x)] & 0xFFFFFF, s.palette[std::size_t(x)]) << x;
}

TEST(BitmapBoundaries, ADeltaThatEndsExactlyAtTheRowsEndIsValid) {
    // Bottom row: a delta to x 4 of 4 (its end), the end of the line; then a red row.
    const Bitmap b = DecodeBitmap(Rle(1, 4, 2, {0, 2, 4, 0, 0, 0, 4, 1, 0, 1}));
    ASSERT_EQ(b.width, 4);
    EXPECT_EQ(b.pixels[0] & 0xFFFFFF, 0xFF0000u);  // the top row
    EXPECT_EQ(b.pixels[4] & 0xFFFFFF, 0u);         // the bottom row, untouched
    EXPECT_EQ(ErrorOf(Rle(1, 4, 2, {0, 2, 5, 0, 0, 1})), kNotValid);  // one past it is not
}

TEST(BitmapBoundaries, ADeltaThatLandsExactlyPastTheTopRowIsValid) {
    // Bottom row: two red, then a delta of one across and two up, to just past
    // the top row of two, where the stream may end; one row further is not.
    const struct {
        const char* name;
        std::uint32_t compression;
        std::uint8_t red;  // a run's value for two red pixels
    } kinds[] = {{"rle8", 1, 1}, {"rle4", 2, 0x11}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        // After the run the position is x 2, row 0; the delta takes it to x 3, row 2, which equals
        // the height. Nothing is drawn there, and the end code follows at once.
        const Bytes file = Rle(k.compression, 4, 2, {2, k.red, 0, 2, 1, 2, 0, 1});
        ASSERT_EQ(ErrorOf(file), "");
        const Bitmap b = DecodeBitmap(file);
        ASSERT_EQ(b.width, 4);
        const std::vector<std::uint32_t> expected = {0, 0, 0, 0, 0xFF0000, 0xFF0000, 0, 0};  // top row first
        std::vector<std::uint32_t> colours;
        for (std::uint32_t p : b.pixels) colours.push_back(p & 0xFFFFFF);
        EXPECT_EQ(colours, expected);
        std::vector<std::uint32_t> fromFile;
        EXPECT_EQ(FileErrorOf(file, &fromFile), "");
        EXPECT_EQ(fromFile, b.pixels);
        const Bytes further = Rle(k.compression, 4, 2, {2, k.red, 0, 2, 1, 3, 0, 1});
        EXPECT_EQ(ErrorOf(further), kNotValid);
        EXPECT_EQ(FileErrorOf(further), kNotValid);
    }
}

TEST(BitmapBoundaries, RowConvertersReadNothingPastTheirRow) {
    // The buffer ends exactly at the last pixel byte: any read beyond it is
    // an overflow that AddressSanitizer reports.
    std::vector<int> widths;
    for (int w = 1; w <= 64; ++w) widths.push_back(w);
    widths.push_back(1920);
    for (int bits : {8, 16, 24, 32}) {
        for (int width : widths) {
            SCOPED_TRACE(testing::Message() << bits << "-bit, width " << width);
            BmpSpec s;
            s.width = width;
            s.height = 2;
            s.bitCount = bits;
            if (bits == 8)
                for (std::uint32_t i = 0; i < 256; ++i) s.palette.push_back(i * 0x010101u);
            if (bits <= 16) s.pixel = [](int x, int y) { return std::uint32_t(x * 7 + y * 3) & 0xFF; };
            Bytes file = MakeBmp(s);
            // Takes the padding off the last row. For 5 pixels at 24 bits, 15 % 4 is 3, so 1 byte
            // goes; the outer % 4 turns a result of 4 into 0 for rows that need none.
            file.resize(file.size() - (4 - (std::size_t(width) * std::size_t(bits) / 8) % 4) % 4);
            // Shrinking the file's own vector keeps its memory, and a read into the old padding
            // could go unnoticed. The copy has no such spare room.
            const std::vector<std::uint8_t> exact(file.begin(), file.end());  // a heap block of just this size
            const Bitmap b = DecodeBitmap(std::span<const std::uint8_t>(exact.data(), exact.size()));
            ASSERT_EQ(b.width, width);
            if (bits < 24) continue;  // their colours are another test's
            // Looks at a sample of columns to keep wide rows quick: at width 1920 the step is 274,
            // which gives 8 columns.
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < width; x += std::max(1, width / 7))
                    ASSERT_EQ(b.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFF,
                              s.pixel(x, y) & 0xFFFFFF);
        }
    }
}

// The vector paths against the plain ones every processor has, row by row:
// widths around every block size, rows of small pictures and of pictures big
// enough to stream, palettes and 5-6-5 and 5-5-5 words. A processor without
// the byte permutes would hold the plain paths against themselves, so there
// the test says it was skipped and why, rather than pass on nothing: failing
// would stop every other test on such a machine, where the vector rows never
// run either.
TEST(BitmapBoundaries, VectorRowsEqualThePlainOnes) {
    {
        BmpSpec probe;
        probe.bitCount = 8;
        probe.palette.assign(256, 0);
        if (!RowConverter(ReadLayout(MakeBmp(probe))).Permutes())
            GTEST_SKIP() << "this processor has no AVX-512 VBMI byte permutes: the vector rows cannot be "
                            "checked on it, and the program does not use them here";
    }
    struct Format {
        int bits;
        std::uint32_t compression;
        std::array<std::uint32_t, 3> masks;
    };
    // The 16-bit format without masks takes the default 5-5-5 split.
    const Format formats[] = {{8, 0, {}}, {16, 3, {0xF800, 0x07E0, 0x001F}}, {16, 0, {}}};
    for (const Format& f : formats) {
        for (int height : {2, 3000}) {
            for (int width : {1, 7, 63, 64, 65, 127, 128, 130, 1931}) {
                SCOPED_TRACE(testing::Message() << f.bits << "-bit " << f.compression << ", " << width << "x" << height);
                BmpSpec s;
                s.width = width;
                s.height = 1;
                s.bitCount = f.bits;
                s.compression = f.compression;
                s.masks = f.masks;
                if (f.bits == 8)
                    for (std::uint32_t i = 0; i < 256; ++i) s.palette.push_back((i * 0x9E3779B9u) >> 8);
                s.pixel = [](int x, int) { return std::uint32_t(x * 40503) & 0xFFFF; };
                const Bytes file = MakeBmp(s);
                BitmapLayout layout = ReadLayout(file);
                // The file holds a single row; only the layout is told of more. That lets one
                // short row go through the code for big pictures, and one row is all that is
                // converted below.
                layout.height = height;  // the size decides the streaming stores
                const Bytes row(file.begin() + layout.pixelOffset, file.end());
                // Sixteen spare pixels, 3 before the row and 13 after it, start as zero in both
                // buffers. Comparing the whole buffers therefore also finds a write outside the
                // row that one converter makes and the other does not.
                std::vector<std::uint32_t> vectors(std::size_t(width) + 16, 0), plain(std::size_t(width) + 16, 0);
                // The second argument turns the permutes off, and the assertions below make sure
                // that two different paths are being compared.
                const RowConverter fast(layout), simple(layout, false);
                ASSERT_TRUE(fast.Permutes()) << "this processor has no AVX-512 VBMI byte permutes: the vector rows "
                                                "cannot be checked on it; run this test where they can";
                ASSERT_FALSE(simple.Permutes());
                fast(row.data(), vectors.data() + 3);  // off every alignment
                simple(row.data(), plain.data() + 3);
                EXPECT_EQ(vectors, plain);
            }
        }
    }
}

TEST(BitmapBoundaries, ARowEndingAtAnUnreadablePageIsConvertedInEveryBuild) {
    // The row's last byte is the last one before a page that cannot be read:
    // a converter that reads a byte too far stops the test, sanitizer or not.
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    auto* area = static_cast<std::uint8_t*>(
        ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(area, MAP_FAILED);
    // The first page stays readable and writable, and touching the second one stops the process.
    ASSERT_EQ(::mprotect(area + page, page, PROT_NONE), 0);
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        for (int width : {1, 3, 7, 15, 16, 17, 31, 33, 63, 100, 1000}) {
            SCOPED_TRACE(testing::Message() << bits << "-bit, width " << width);
            BmpSpec spec;
            spec.width = width;
            spec.height = 1;
            spec.bitCount = bits;
            if (bits <= 8) spec.palette.assign(std::size_t(1) << bits, 0x336699);
            if (bits <= 8) spec.pixel = [bits](int x, int) { return std::uint32_t(x) % (1u << bits); };
            const Bytes file = MakeBmp(spec);
            const BitmapLayout layout = ReadLayout(file);
            // Rounds up to whole bytes, so 33 pixels at 1 bit take 5. Padding is left out: it
            // would put spare readable bytes between the row and the closed page.
            const std::size_t bytes = (std::size_t(width) * std::size_t(bits) + 7) / 8;
            // Places the row so that its last byte is the last of the open page. The largest row
            // here, 1000 pixels at 32 bits, is 4000 bytes and fits in a page of 4096.
            std::uint8_t* row = area + page - bytes;
            std::memcpy(row, file.data() + layout.pixelOffset, bytes);
            std::vector<std::uint32_t> out(static_cast<std::size_t>(width));
            RowConverter convert(layout);
            convert(row, out.data());
            convert.Flush();
            // Colours are compared in other tests. Getting here without a fault is the main
            // result, and the opaque top byte shows that the first pixel was written.
            EXPECT_EQ(out[0] >> 24, 0xFFu);
        }
    }
    ::munmap(area, 2 * page);
}

TEST(BitmapBoundaries, AnRleStreamLongerThanTheReadWindowEndsAtTheFilesLastByte) {
    // 600 rows of 64 runs: 78 KB of codes, more than the 64 KiB window; the
    // end-of-picture code is the file's last two bytes.
    constexpr int kWidth = 256, kRows = 600;
    Bytes codes;
    for (int row = 0; row < kRows; ++row) {
        // Each run is 4 pixels of index 1, 2 or 3, shifting by one from row to row, so a lost or
        // repeated piece of the stream tends to change the colours that follow.
        for (int run = 0; run < kWidth / 4; ++run) codes.insert(codes.end(), {4, std::uint8_t(1 + (row + run) % 3)});
        if (row + 1 < kRows) codes.insert(codes.end(), {0, 0});
    }
    codes.insert(codes.end(), {0, 1});
    const Bytes file = Rle(1, kWidth, kRows, codes);
    // 600 rows of 128 bytes, 599 line ends and the end code make 78000 bytes, against 65536. If
    // the codes were shorter, the window would not have to be refilled and the test would show
    // nothing.
    ASSERT_GT(codes.size(), std::size_t(64) << 10);
    QTemporaryDir folder;
    const std::string path = (folder.path() + "/long.bmp").toStdString();
    bmpwriter::WriteBytes(path, file);
    std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kRows);
    // The buffer is made beforehand for the known size, so the callback can ignore the size it is
    // given.
    const Size size = DecodeBitmapFile(path, [&](int, int) {
        return PixelBuffer{reinterpret_cast<std::uint8_t*>(pixels.data()), std::size_t(kWidth) * 4};
    });
    ASSERT_EQ(size.width, kWidth);
    const std::uint32_t palette[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // The top row is the last stored: row kRows - 1, its last run the file's last before the end code.
    EXPECT_EQ(pixels[kWidth - 1] & 0xFFFFFF, palette[1 + (kRows - 1 + kWidth / 4 - 1) % 3]);
    EXPECT_EQ(pixels[std::size_t(kRows - 1) * kWidth] & 0xFFFFFF, palette[1]);  // the bottom row's first run
}

}  // namespace

namespace {

// Work no one waits for any more ends at its next slice of rows, in every
// band and in an RLE stream read from its file; work that goes on gives the
// very picture a decode without the question gives.
TEST(AbandonedDecodes, EndAtTheNextSliceAndOtherwiseChangeNothing) {
    BmpSpec wide;
    wide.width = 2048;  // 6 KiB a row: several slices to each band, several bands
    wide.height = 1536;
    wide.pixel = [](int x, int y) { return std::uint32_t(x * 7 + y * 13) & 0xFFFFFF; };
    Bytes codes;
    // 4400 rows of 128 bytes with their line ends and the end code come to 572000 bytes, just over
    // the 512 KiB asserted below.
    for (int row = 0; row < 4400; ++row) {
        for (int run = 0; run < 64; ++run) codes.insert(codes.end(), {4, std::uint8_t(1 + (row + run) % 3)});
        if (row + 1 < 4400) codes.insert(codes.end(), {0, 0});
    }
    codes.insert(codes.end(), {0, 1});
    const struct {
        const char* name;
        Bytes file;
    } rows[] = {{"24-bit rows in bands", MakeBmp(wide)}, {"an RLE8 stream longer than a slice", Rle(1, 256, 4400, codes)}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_GT(row.file.size(), std::size_t(512) << 10);
        QTemporaryDir folder;
        const std::string path = (folder.path() + "/pic.bmp").toStdString();
        bmpwriter::WriteBytes(path, row.file);
        const Bitmap inMemory = DecodeBitmap(row.file);
        std::vector<std::uint32_t> pixels;
        // Clears the pixels for each decode, so the comparison below cannot pass on what an
        // earlier decode left behind.
        const Allocator into = [&](int w, int h) {
            pixels.assign(std::size_t(w) * std::size_t(h), 0);
            return PixelBuffer{reinterpret_cast<std::uint8_t*>(pixels.data()), std::size_t(w) * 4};
        };
        // Atomic because the bands may put the question from several threads at once.
        std::atomic<int> asked{0};
        // The comma counts the question and then answers false, so the decode goes on to its end
        // and the count is the number for a full decode.
        DecodeBitmapFile(path, into, [&] { return ++asked, false; });
        EXPECT_EQ(pixels, inMemory.pixels);
        const int slices = asked;
        // At least three questions are needed for the last check to mean something: an abandoned
        // decode must ask fewer than a full one.
        EXPECT_GE(slices, 3);

        asked = 0;
        // Answering true at the first question must end the call with EAbandoned, not with a
        // normal return and a half-filled picture.
        EXPECT_THROW(DecodeBitmapFile(path, into, [&] { return ++asked, true; }), EAbandoned);
        EXPECT_GE(asked, 1);
        EXPECT_LT(asked, slices);  // each band stops at its first slice
    }
}

}  // namespace
