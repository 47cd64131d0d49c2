// Decoding generated screenshots with our loader against the readers a Linux
// viewer could use instead, and against the floor: reading the file and
// writing an output of the same size. Ours runs as the viewer runs it, from
// the pixel pool's steady state: the memory of the last picture, already
// touched, takes the next.
#include <QImage>
#include <QImageReader>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stb/stb_image.h>
#include <Imlib2.h>

#include "BenchSupport.h"
#include "platform/bitmap/BitmapDecoder.h"
#include "platform/picture/PictureLoader.h"
#include "platform/picture/SmoothScale.h"

namespace {

struct Size {
    int w, h, bits;
};

// bits 108: RLE8 (the files of Rle8File); 208 and 204: RLE8 and RLE4 of mixed
// short runs (MixedRleFile); 116: 5-6-5 bit fields; 132: 32-bit bit fields.
constexpr int kRle8 = 108, kMixedRle8 = 208, kMixedRle4 = 204, k565 = 116, kFields32 = 132;
const Size kSizes[] = {{1920, 1080, 24}, {2560, 1440, 24}, {3840, 2160, 24}, {7680, 4320, 24}, {1920, 1080, 8},
                       {3840, 2160, 8},  {1920, 1080, k565}, {1920, 1080, 32}, {1920, 1080, kFields32}};
const Size kRleSizes[] = {{1920, 1080, kRle8},      {3840, 2160, kRle8},      {1920, 1080, kMixedRle8},
                          {3840, 2160, kMixedRle8}, {1920, 1080, kMixedRle4}, {3840, 2160, kMixedRle4}};

std::string FileOf(const Size& s) {
    switch (s.bits) {
        case kRle8: return bench::Rle8File(s.w, s.h);
        case kMixedRle8: return bench::MixedRleFile(s.w, s.h, 8);
        case kMixedRle4: return bench::MixedRleFile(s.w, s.h, 4);
        case k565: return bench::BitfieldsFile(s.w, s.h, 16);
        case kFields32: return bench::BitfieldsFile(s.w, s.h, 32);
        default: return bench::PictureFile(s.w, s.h, s.bits);
    }
}

std::string KindOf(int bits) {
    switch (bits) {
        case kRle8: return "rle8";
        case kMixedRle8: return "rle8mixed";
        case kMixedRle4: return "rle4mixed";
        case k565: return "x565";
        case kFields32: return "x32fields";
        default: return "x" + std::to_string(bits);
    }
}

void Label(benchmark::State& state, const Size& s) {
    state.SetLabel(std::to_string(s.w) + "x" + std::to_string(s.h) + " " + KindOf(s.bits));
    state.SetBytesProcessed(state.iterations() * std::int64_t(s.w) * s.h * 4);
}

void Ours(benchmark::State& state, Size s) {
    const std::string path = FileOf(s);
    for (auto _ : state) {
        QImage image = platform::LoadPicture(QString::fromStdString(path));
        benchmark::DoNotOptimize(image.constBits());
    }
    Label(state, s);
}

// Into a maximised window's preview (1649x927 on the 1080p screen), the
// file's rows straight into the shrink: what a step to a screenshot shown
// scaled reads, the whole picture never decoded.
void OursIntoView(benchmark::State& state, Size s) {
    const QByteArray path = QByteArray::fromStdString(FileOf(s));
    const QSize view(1649, 927);
    for (auto _ : state) {
        QSize picture;
        QImage image = platform::LoadPictureView(path, [view](QSize) { return view; }, picture);
        if (image.isNull()) {
            state.SkipWithError("not read straight into the view");
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    Label(state, s);
}

// The same view as a step made it before: the whole picture decoded (into
// the pool's touched block), then SmoothScaled.
void OursThenShrink(benchmark::State& state, Size s) {
    const QByteArray path = QByteArray::fromStdString(FileOf(s));
    for (auto _ : state) {
        QImage image = platform::SmoothScaled(platform::LoadPicture(path), QSize(1649, 927));
        benchmark::DoNotOptimize(image.constBits());
    }
    Label(state, s);
}

// As the first picture after a start, or after a change of size: each
// decode into memory never touched before (a twin one row shorter takes
// turns, so the pool's spare block is never the size asked for).
void OursFreshMemory(benchmark::State& state, Size s) {
    const std::string paths[] = {FileOf(s), FileOf({s.w, s.h - 1, s.bits})};
    int turn = 0;
    for (auto _ : state) {
        QImage image = platform::LoadPicture(QString::fromStdString(paths[turn ^= 1]));
        benchmark::DoNotOptimize(image.constBits());
    }
    Label(state, s);
}

void QtReader(benchmark::State& state, Size s) {
    const std::string path = FileOf(s);
    for (auto _ : state) {
        QImageReader reader(QString::fromStdString(path));
        QImage image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
    Label(state, s);
}

void Stb(benchmark::State& state, Size s) {
    const std::string path = FileOf(s);
    for (auto _ : state) {
        int w, h, n;
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    Label(state, s);
}

void Imlib(benchmark::State& state, Size s) {
    const std::string path = FileOf(s);
    imlib_set_cache_size(0);
    for (auto _ : state) {
        Imlib_Image image = imlib_load_image_immediately_without_cache(path.c_str());
        imlib_context_set_image(image);
        benchmark::DoNotOptimize(imlib_image_get_data_for_reading_only());
        imlib_free_image_and_decache();
    }
    Label(state, s);
}

void Pixbuf(benchmark::State& state, Size s) {
    const std::string path = FileOf(s);
    for (auto _ : state) {
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
        benchmark::DoNotOptimize(pixbuf);
        g_object_unref(pixbuf);
    }
    Label(state, s);
}

// The least any loader must do: read the file through a reused 256 KiB slice
// and write an output of the decoded size into memory already touched, on
// one thread or split over four, as our bands are.
void FloorOn(benchmark::State& state, Size s, int threads) {
    const std::string path = FileOf(s);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(fd, &st);
    const std::size_t fileBytes = std::size_t(st.st_size);
    std::vector<std::uint8_t> out(std::size_t(s.w) * s.h * 4, 1);
    constexpr std::size_t kSlice = std::size_t(256) << 10;
    std::vector<std::vector<std::uint8_t>> slices(std::size_t(threads), std::vector<std::uint8_t>(kSlice, 1));
    const auto part = [&](int t) {
        const std::size_t inFrom = fileBytes * std::size_t(t) / std::size_t(threads);
        const std::size_t inTo = fileBytes * std::size_t(t + 1) / std::size_t(threads);
        const std::size_t outFrom = out.size() * std::size_t(t) / std::size_t(threads);
        const std::size_t outTo = out.size() * std::size_t(t + 1) / std::size_t(threads);
        std::uint8_t* slice = slices[std::size_t(t)].data();
        std::size_t o = outFrom;
        for (std::size_t at = inFrom; at < inTo; at += kSlice) {
            const std::size_t n = std::min(kSlice, inTo - at);
            benchmark::DoNotOptimize(::pread(fd, slice, n, off_t(at)));
            // As many output bytes as this share of the input makes.
            const std::size_t m = std::min(outTo - o, (outTo - outFrom) * n / std::max<std::size_t>(1, inTo - inFrom) + 64);
            std::memset(out.data() + o, slice[0], m);
            o += m;
        }
        if (o < outTo) std::memset(out.data() + o, 0, outTo - o);
    };
    for (auto _ : state) {
        std::vector<std::thread> helpers;
        for (int t = 1; t < threads; ++t) helpers.emplace_back(part, t);
        part(0);
        for (std::thread& t : helpers) t.join();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    ::close(fd);
    Label(state, s);
}

void Floor(benchmark::State& state, Size s) { FloorOn(state, s, 1); }
void Floor4(benchmark::State& state, Size s) { FloorOn(state, s, 4); }


}  // namespace

int main(int argc, char** argv) {
    for (const Size& s : kRleSizes) {
        const std::string group = "/" + std::to_string(s.w) + "x" + std::to_string(s.h) + KindOf(s.bits);
        benchmark::RegisterBenchmark(("ours" + group).c_str(), Ours, s)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("floor_1_thread" + group).c_str(), Floor, s)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("imlib2" + group).c_str(), Imlib, s)->Unit(benchmark::kMillisecond);
    }
    for (const Size& s : kSizes) {
        const std::string group = "/" + std::to_string(s.w) + "x" + std::to_string(s.h) + KindOf(s.bits);
        benchmark::RegisterBenchmark(("ours" + group).c_str(), Ours, s)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ours_fresh_memory" + group).c_str(), OursFreshMemory, s)->Unit(benchmark::kMillisecond);
        if (s.w >= 1920)
        {
            benchmark::RegisterBenchmark(("ours_into_view" + group).c_str(), OursIntoView, s)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("ours_then_shrink" + group).c_str(), OursThenShrink, s)->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("floor_1_thread" + group).c_str(), Floor, s)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("floor_4_threads" + group).c_str(), Floor4, s)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("qt_reader" + group).c_str(), QtReader, s)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("stb_image" + group).c_str(), Stb, s)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("imlib2" + group).c_str(), Imlib, s)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("gdk_pixbuf" + group).c_str(), Pixbuf, s)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios("ours", "Decoding");
    reporter.PrintRatios("ours_then_shrink", "Into a maximised preview: straight from the rows against a decode and a shrink");
    return 0;
}
