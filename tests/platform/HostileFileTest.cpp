// Files made to hurt: floods of RLE codes, pictures whose rows dwarf any
// buffer, memory refused mid-decode, and files that never answer. Big files
// are made sparse at run time, so they cost a few blocks of disk.
#include <QImage>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "platform/bitmap/BitmapDecoder.h"
#include "platform/bitmap/BitmapErrors.h"
#include "platform/picture/PictureLoader.h"
#include "tests/support/AllocationProbe.h"
#include "tools/bmpwriter/MakeBmp.h"
#include "tests/support/TestEnvironment.h"

using namespace bitmap;
using bmpwriter::BmpSpec;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr char kNotValid[] = "Bitmap image is not valid";
constexpr char kResources[] = "Out of system resources";

// The headers and palette of an RLE picture, no codes yet.
Bytes RleHead(std::uint32_t compression, int w, int h) {
    BmpSpec s;
    s.width = w;
    s.height = h;
    s.bitCount = compression == 1 ? 8 : 4;
    s.compression = compression;
    s.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    Bytes out = bmpwriter::MakeBmp(s);
    out.resize(out[10] | out[11] << 8);
    return out;
}

// head, then gap zero bytes that take no disk, then tail.
void WriteSparse(const std::string& path, const Bytes& head, std::uint64_t gap, const Bytes& tail) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), off_t(head.size() + gap)), ssize_t(tail.size()));
    ::close(fd);
}

struct MappedPixels {
    std::uint8_t* bits = nullptr;
    std::size_t bytes = 0;
    ~MappedPixels() {
        if (bits) ::munmap(bits, bytes);
    }
};

// Decodes from the file into mapped memory, so the heap sees only the decoder's own needs.
std::string DecodeFileError(const std::string& path, MappedPixels* keep = nullptr) {
    MappedPixels own;
    MappedPixels& pixels = keep ? *keep : own;
    try {
        DecodeBitmapFile(path, [&](int w, int h) {
            pixels.bytes = std::size_t(w) * std::size_t(h) * 4;
            void* p = ::mmap(nullptr, pixels.bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            pixels.bits = p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
            return PixelBuffer{pixels.bits, std::size_t(w) * 4};
        });
        return "";
    } catch (const EBitmapError& e) {
        return e.what();
    }
}

TEST(HostileFiles, FloodsOfEndOfLineCodesEndAtTheTopOfThePicture) {
    testsupport::ScopedUserFolders folders;
    const std::string path = folders.Root().toStdString() + "/flood.bmp";
    // 2^31 and 20 * 2^31 end-of-line codes, then a run: a signed row counter
    // would wrap and paint outside the picture.
    for (std::uint32_t compression : {1u, 2u}) {
        for (std::uint64_t gap : {std::uint64_t(1) << 32, std::uint64_t(40) << 30}) {
            SCOPED_TRACE(testing::Message() << "RLE" << (compression == 1 ? 8 : 4) << " gap " << gap);
            WriteSparse(path, RleHead(compression, 4, 4), gap, {4, 1, 0, 1});
            EXPECT_EQ(DecodeFileError(path), kNotValid);
            try {
                platform::LoadPicture(QString::fromStdString(path));
                ADD_FAILURE() << "loaded";
            } catch (const EBitmapError& e) {
                EXPECT_STREQ(e.what(), kNotValid);
            }
        }
    }
}

TEST(HostileFiles, RleDataIsReadThroughASmallWindow) {
    testsupport::ScopedUserFolders folders;
    const std::string path = folders.Root().toStdString() + "/deltas.bmp";
    // 16 MiB of deltas that move nowhere, then one red pixel: every byte must
    // be read, none of them held at once.
    Bytes file = RleHead(1, 4, 4);
    for (int i = 0; i < (4 << 20); ++i) file.insert(file.end(), {0, 2, 0, 0});
    file.insert(file.end(), {1, 1, 0, 1});
    bmpwriter::WriteBytes(path, file);
    MappedPixels pixels;
    testsupport::AllocationProbe probe;
    ASSERT_EQ(DecodeFileError(path, &pixels), "");
    EXPECT_LT(probe.Largest(), std::size_t(1) << 20);
    const auto* rows = reinterpret_cast<const std::uint32_t*>(pixels.bits);
    EXPECT_EQ(rows[3 * 4] & 0xFFFFFF, 0xFF0000u);  // bottom row, first pixel
    EXPECT_EQ(rows[3 * 4 + 1] & 0xFFFFFF, 0u);
}

TEST(HostileFiles, RowsWiderThanTheReadBufferDecodeInPieces) {
    testsupport::ScopedUserFolders folders;
    const std::string path = folders.Root().toStdString() + "/wide.bmp";
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        BmpSpec s;
        s.width = 1000003;  // rows of 3 and 4 MB
        s.height = 3;
        s.bitCount = bits;
        const Bytes file = bmpwriter::MakeBmp(s);
        bmpwriter::WriteBytes(path, file);
        MappedPixels pixels;
        {
            testsupport::AllocationProbe probe;
            ASSERT_EQ(DecodeFileError(path, &pixels), "");
            EXPECT_LE(probe.Largest(), std::size_t(256) << 10);
        }
        const Bitmap whole = DecodeBitmap(file);
        EXPECT_EQ(std::memcmp(pixels.bits, whole.pixels.data(), pixels.bytes), 0);
    }
}

TEST(HostileFiles, AHugeRowOfAFewRowsCostsThePictureAndLittleMore) {
    testsupport::ScopedUserFolders folders;
    const std::string path = folders.Root().toStdString() + "/huge.bmp";
    // 67108863 x 4 at 32 bits: a 1 GiB picture of four rows, one per band.
    BmpSpec s;
    s.width = 4;
    s.height = 4;
    s.bitCount = 32;
    Bytes head = bmpwriter::MakeBmp(s);
    head.resize(54);
    bmpwriter::PutU32(head, 18, 67108863);
    WriteSparse(path, head, std::uint64_t(67108863) * 16 - 1, {0});
    MappedPixels pixels;
    testsupport::AllocationProbe probe;
    ASSERT_EQ(DecodeFileError(path, &pixels), "");
    EXPECT_LE(probe.Largest(), std::size_t(256) << 10);
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(pixels.bits)[0], 0xFF000000u);
}

TEST(HostileFiles, MemoryRefusedInTheBandsIsOutOfSystemResources) {
    testsupport::ScopedUserFolders folders;
    const std::string path = folders.Root().toStdString() + "/bands.bmp";
    BmpSpec s;
    s.width = 2048;  // 17 MB of pixels: several bands, each on a thread of its own
    s.height = 2100;
    bmpwriter::WriteBytes(path, bmpwriter::MakeBmp(s));
    // Every band's read buffer is refused; the threads must all come home.
    testsupport::AllocationProbe probe(std::size_t(64) << 10);
    EXPECT_EQ(DecodeFileError(path), kResources);
    EXPECT_GE(probe.Refused(), 1u);
}

std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * std::size_t(::sysconf(_SC_PAGESIZE));
}

TEST(HostileFiles, PixelMemoryOfAnotherSizeGoesBackAtOnce) {
    testsupport::ScopedUserFolders folders;
    const QString big = folders.Root() + "/8k.bmp", small = folders.Root() + "/small.bmp";
    BmpSpec s;
    s.width = 7680;
    s.height = 4320;
    Bytes head = bmpwriter::MakeBmp(BmpSpec{});
    head.resize(54);
    bmpwriter::PutU32(head, 18, 7680);
    bmpwriter::PutU32(head, 22, 4320);
    WriteSparse(big.toStdString(), head, std::uint64_t(7680) * 3 * 4320 - 1, {0});
    s.width = 320;
    s.height = 200;
    bmpwriter::WriteBytes(small.toStdString(), bmpwriter::MakeBmp(s));

    QImage shown = platform::LoadPicture(small);
    const std::size_t before = ResidentBytes();
    for (int i = 0; i < 2; ++i) shown = platform::LoadPicture(big);
    shown = platform::LoadPicture(small);
    const std::size_t after = ResidentBytes();
    // Two 8K pictures are 265 MB; keeping either would show far beyond the margin.
    EXPECT_LT(after, before + (std::size_t(64) << 20));
    EXPECT_EQ(shown.size(), QSize(320, 200));
}

TEST(HostileFiles, AFifoInPlaceOfAPictureIsRefusedAtOnce) {
    testsupport::ScopedUserFolders folders;
    const QString fifo = folders.Root() + "/eq2.bmp";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_EQ(DecodeFileError(fifo.toStdString()), "Cannot open file " + fifo.toStdString());
    try {
        platform::LoadPicture(fifo);
        ADD_FAILURE() << "loaded";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + fifo.toStdString());
    }
}

}  // namespace
