#include "tools/bmpwriter/RleWriter.h"

#include <algorithm>
#include <stdexcept>

namespace bmpwriter {
namespace {

// Colour 0 left out this long or longer is skipped with a delta.
constexpr int kDeltaFrom = 16;

class RowEncoder {
public:
    RowEncoder(const std::vector<std::uint8_t>& row, int bitCount, std::vector<std::uint8_t>& out)
        : p_(row), w_(int(row.size())), rle4_(bitCount == 4), out_(out) {}

    // Encodes the row up to where only colour 0 is left, which the row's end of line leaves.
    void Encode() {
        const int end = ContentEnd();
        for (int x = 0; x < end;) {
            const int zeros = ZerosAt(x, end);
            if (zeros >= kDeltaFrom) {
                const int dx = std::min(zeros, 255);
                out_.insert(out_.end(), {0, 2, std::uint8_t(dx), 0});
                x += dx;
                continue;
            }
            const int run = RunAt(x, end);
            if (run >= MinRun()) {
                out_.insert(out_.end(), {std::uint8_t(run), RunByte(x)});
                x += run;
                continue;
            }
            // Absolute up to where the next run or delta is worth its code.
            int len = 1;
            while (x + len < end && len < 255 && RunAt(x + len, end) < MinRun() && ZerosAt(x + len, end) < kDeltaFrom)
                ++len;
            if (len < 3) {
                for (int i = 0; i < len; ++i) out_.insert(out_.end(), {1, RunByte(x + i)});
            } else {
                Absolute(x, len);
            }
            x += len;
        }
    }

private:
    int ContentEnd() const {
        int end = w_;
        while (end > 0 && p_[std::size_t(end - 1)] == 0) --end;
        // A row that runs to its last pixel, or nearly, needs no end of line of its own.
        return w_ - end < 4 ? w_ : end;
    }
    int ZerosAt(int x, int end) const {
        int n = 0;
        while (x + n < end && p_[std::size_t(x + n)] == 0) ++n;
        return n;
    }
    // How far the code at x could run: RLE8 repeats one colour, RLE4 a pair of them.
    int RunAt(int x, int end) const {
        int n = 1;
        const int period = rle4_ ? 2 : 1;
        while (x + n < end && n < 255 && (n < period || p_[std::size_t(x + n)] == p_[std::size_t(x + n - period)])) ++n;
        return n;
    }
    int MinRun() const { return rle4_ ? 3 : 2; }
    std::uint8_t RunByte(int x) const {
        if (!rle4_) return p_[std::size_t(x)];
        const std::uint8_t b = x + 1 < w_ ? p_[std::size_t(x + 1)] : 0;
        return std::uint8_t(p_[std::size_t(x)] << 4 | b);
    }
    void Absolute(int x, int len) {
        out_.insert(out_.end(), {0, std::uint8_t(len)});
        std::size_t bytes = 0;
        if (rle4_) {
            for (int i = 0; i < len; i += 2, ++bytes)
                out_.push_back(std::uint8_t(p_[std::size_t(x + i)] << 4 | (i + 1 < len ? p_[std::size_t(x + i + 1)] : 0)));
        } else {
            for (int i = 0; i < len; ++i, ++bytes) out_.push_back(p_[std::size_t(x + i)]);
        }
        if (bytes % 2 != 0) out_.push_back(0);  // absolute runs end on a whole word
    }

    const std::vector<std::uint8_t>& p_;
    int w_;
    bool rle4_;
    std::vector<std::uint8_t>& out_;
};

}  // namespace

std::vector<std::uint8_t> EncodeRle(int width, int height, int bitCount,
                                    const std::function<std::uint32_t(int x, int y)>& index) {
    if (bitCount != 8 && bitCount != 4) throw std::invalid_argument("RLE bit count");
    std::vector<std::uint8_t> out;
    auto row = std::vector<std::uint8_t>(std::size_t(width));
    const std::uint32_t mask = (1u << bitCount) - 1;
    for (int stored = 0; stored < height; ++stored) {
        const int y = height - 1 - stored;  // rows are stored from the bottom
        for (int x = 0; x < width; ++x) row[std::size_t(x)] = std::uint8_t(index(x, y) & mask);
        RowEncoder(row, bitCount, out).Encode();
        out.insert(out.end(), {0, std::uint8_t(stored + 1 < height ? 0 : 1)});
    }
    return out;
}

std::vector<std::uint8_t> MakeRleBmp(const BmpSpec& spec) {
    BmpSpec head = spec;
    head.compression = spec.bitCount == 4 ? 2 : 1;
    head.height = 1;  // the headers and palette alone; the size is set below
    std::vector<std::uint8_t> file = MakeBmp(head);
    const std::uint32_t at = std::uint32_t(file[10] | file[11] << 8 | file[12] << 16);
    file.resize(at);
    PutU32(file, 22, std::uint32_t(spec.height));
    const std::vector<std::uint8_t> codes = EncodeRle(spec.width, spec.height, spec.bitCount, spec.pixel);
    file.insert(file.end(), codes.begin(), codes.end());
    PutU32(file, 2, std::uint32_t(file.size()));
    PutU32(file, 34, std::uint32_t(codes.size()));
    return file;
}

}  // namespace bmpwriter
