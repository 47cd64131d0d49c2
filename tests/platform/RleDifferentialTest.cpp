// The RLE decoder's block stores against a decoder that paints one pixel at
// a time, on random streams of the codes real files mix: short and long runs,
// absolute runs of odd lengths, deltas within and across rows, early ends of
// line and of the picture, codes that overrun, and data cut anywhere.
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>

#include "platform/bitmap/BitmapDecoder.h"
#include "platform/bitmap/BitmapErrors.h"
#include "tools/bmpwriter/MakeBmp.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

// What a stream decodes to: the pixels top row first, or the error's text.
struct Outcome {
    std::vector<std::uint32_t> pixels;
    std::string error;
};

std::uint32_t Colour(int index) { return 0xFF000000u | (std::uint32_t(index) * 0x0B1D2Fu & 0xFFFFFF); }

// The rules one code at a time: pixels nothing paints take colour 0; runs
// past the row and moves past the picture are invalid; data that ends before
// the end of the picture is a read error, checked before the code's bounds;
// an absolute run's pad may be missing at the data's end.
Outcome Reference(const Bytes& codes, int w, int h, bool rle4) {
    std::vector<int> index(std::size_t(w) * std::size_t(h), 0);  // stored order, bottom row first
    const auto decode = [&]() -> std::optional<std::string> {
        std::size_t at = 0;
        int x = 0, y = 0;
        const auto paint = [&](int i, int v) { index[std::size_t(y) * std::size_t(w) + std::size_t(x + i)] = v; };
        for (;;) {
            if (codes.size() - at < 2) return "Stream read error";
            const int count = codes[at], value = codes[at + 1];
            at += 2;
            if (count > 0) {
                if (y >= h || count > w - x) return "Bitmap image is not valid";
                for (int i = 0; i < count; ++i) paint(i, rle4 ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
                x += count;
            } else if (value == 0) {
                if (y >= h) return "Bitmap image is not valid";
                x = 0, ++y;
            } else if (value == 1) {
                return std::nullopt;
            } else if (value == 2) {
                if (codes.size() - at < 2) return "Stream read error";
                const int dx = codes[at], dy = codes[at + 1];
                at += 2;
                if (dx > w - x || dy > h - y) return "Bitmap image is not valid";
                x += dx, y += dy;
            } else {
                const std::size_t bytes = rle4 ? std::size_t(value + 1) / 2 : std::size_t(value);
                if (codes.size() - at < bytes) return "Stream read error";
                if (y >= h || value > w - x) return "Bitmap image is not valid";
                for (int i = 0; i < value; ++i) {
                    const int b = codes[at + std::size_t(rle4 ? i / 2 : i)];
                    paint(i, rle4 ? (i % 2 == 0 ? b >> 4 : b & 15) : b);
                }
                x += value;
                at += std::min(bytes + bytes % 2, codes.size() - at);
            }
        }
    };
    Outcome out;
    if (const auto error = decode()) {
        out.error = *error;
        return out;
    }
    for (int row = h - 1; row >= 0; --row)
        for (int x = 0; x < w; ++x) out.pixels.push_back(Colour(index[std::size_t(row) * std::size_t(w) + std::size_t(x)]));
    return out;
}

Bytes File(const Bytes& codes, int w, int h, bool rle4) {
    bmpwriter::BmpSpec spec;
    spec.width = w;
    spec.height = 1;
    spec.bitCount = rle4 ? 4 : 8;
    spec.compression = rle4 ? 2 : 1;
    for (int i = 0; i < (rle4 ? 16 : 256); ++i) spec.palette.push_back(Colour(i) & 0xFFFFFF);
    Bytes file = bmpwriter::MakeBmp(spec);
    file.resize(file[10] | file[11] << 8);
    bmpwriter::PutU32(file, 22, std::uint32_t(h));
    file.insert(file.end(), codes.begin(), codes.end());
    return file;
}

Outcome Ours(const Bytes& file) {
    Outcome out;
    try {
        out.pixels = bitmap::DecodeBitmap(file).pixels;
    } catch (const bitmap::EBitmapError& e) {
        out.error = e.what();
    }
    return out;
}

// A stream as an encoder writes one, within bounds; with faults, now and then
// a code that runs past its row, a missing end or a cut at a random byte.
Bytes RandomCodes(std::mt19937& random, int w, int h, bool rle4, bool faults) {
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    Bytes codes;
    int x = 0, y = 0;
    while (y < h) {
        const int room = w - x;
        const int kind = pick(0, 99);
        if (kind < 2 && faults) {
            codes.insert(codes.end(), {std::uint8_t(std::min(255, room + 1)), std::uint8_t(pick(0, 255))});
            break;
        } else if (kind < 5 || room == 0) {
            codes.insert(codes.end(), {0, 0});
            x = 0, ++y;
        } else if (kind < 8) {
            const int dx = pick(0, std::min(room, 255)), dy = pick(0, std::min(h - y - 1, 3));
            codes.insert(codes.end(), {0, 2, std::uint8_t(dx), std::uint8_t(dy)});
            x += dx, y += dy;
        } else if (kind < 55 || room < 3) {
            const int n = pick(1, std::min(room, pick(0, 9) == 0 ? 255 : 16));
            codes.insert(codes.end(), {std::uint8_t(n), std::uint8_t(pick(0, 255))});
            x += n;
        } else {
            const int n = pick(3, std::min(room, pick(0, 9) == 0 ? 255 : 40));
            const int bytes = rle4 ? (n + 1) / 2 : n;
            codes.insert(codes.end(), {0, std::uint8_t(n)});
            for (int i = 0; i < bytes; ++i) codes.push_back(std::uint8_t(pick(0, 255)));
            if (bytes % 2 != 0) codes.push_back(0);
            x += n;
        }
    }
    const int end = faults ? pick(0, 9) : 0;
    if (end < 7) codes.insert(codes.end(), {0, 1});
    if (end == 8 && !codes.empty()) codes.resize(std::size_t(pick(0, int(codes.size()) - 1)));  // cut anywhere
    return codes;
}

struct Compared {
    std::size_t bytes;  // of the stream
    bool refused;
};

Compared Compare(std::mt19937& random, int w, int h, bool rle4, bool faults) {
    const Bytes codes = RandomCodes(random, w, h, rle4, faults);
    const Outcome want = Reference(codes, w, h, rle4);
    const Outcome got = Ours(File(codes, w, h, rle4));
    EXPECT_EQ(got.error, want.error) << (rle4 ? "RLE4 " : "RLE8 ") << w << "x" << h << ", " << codes.size() << " bytes";
    EXPECT_EQ(got.pixels, want.pixels) << (rle4 ? "RLE4 " : "RLE8 ") << w << "x" << h << ", " << codes.size()
                                       << " bytes";
    return {codes.size(), !want.error.empty()};
}

TEST(RleDifferential, SmallRandomStreamsDecodeAsOnePixelAtATime) {
    for (const bool rle4 : {false, true}) {
        SCOPED_TRACE(rle4 ? "RLE4" : "RLE8");
        std::mt19937 random(rle4 ? 4 : 8);
        constexpr int kStreams = 3000;
        int refused = 0;
        for (int i = 0; i < kStreams; ++i) {
            const int w = std::uniform_int_distribution<int>(1, 300)(random);
            const int h = std::uniform_int_distribution<int>(1, 24)(random);
            refused += Compare(random, w, h, rle4, true).refused;
            if (HasFailure()) return;
        }
        // Both kinds of outcome were met: whole pictures and refused ones.
        EXPECT_GT(refused, kStreams / 10);
        EXPECT_LT(refused, kStreams - kStreams / 10);
    }
}

// Streams longer than the decoder's read window, so codes straddle its refills.
TEST(RleDifferential, LongRandomStreamsDecodeAsOnePixelAtATime) {
    for (const bool rle4 : {false, true}) {
        SCOPED_TRACE(rle4 ? "RLE4" : "RLE8");
        std::mt19937 random(rle4 ? 40 : 80);
        for (int i = 0; i < 8; ++i) {
            const int w = 1001 + 2 * i;  // odd widths
            EXPECT_GT(Compare(random, w, 4000, rle4, false).bytes, std::size_t(300) << 10);
            if (HasFailure()) return;
        }
    }
}

}  // namespace
