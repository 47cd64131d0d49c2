// Decoding generated screenshots with our loader against the readers a Linux
// viewer could use instead, and against the floor: reading the file and
// writing an output of the same size.
#include <QImage>
#include <QImageReader>
#include <cstring>
#include <fstream>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stb/stb_image.h>
#include <Imlib2.h>

#include "BenchSupport.h"
#include "platform/bitmap/BitmapDecoder.h"
#include "platform/ui/PictureLoader.h"

namespace {

struct Size {
    int w, h, bits;
};

void Label(benchmark::State& state, const Size& s) {
    state.SetLabel(std::to_string(s.w) + "x" + std::to_string(s.h) + " " + std::to_string(s.bits) + "-bit");
    state.SetBytesProcessed(state.iterations() * std::int64_t(s.w) * s.h * 4);
}

void Ours(benchmark::State& state, Size s) {
    const std::string path = bench::PictureFile(s.w, s.h, s.bits);
    for (auto _ : state) {
        QImage image = platform::LoadPicture(QString::fromStdString(path));
        benchmark::DoNotOptimize(image.constBits());
    }
    Label(state, s);
}

void QtReader(benchmark::State& state, Size s) {
    const std::string path = bench::PictureFile(s.w, s.h, s.bits);
    for (auto _ : state) {
        QImageReader reader(QString::fromStdString(path));
        QImage image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
    Label(state, s);
}

void Stb(benchmark::State& state, Size s) {
    const std::string path = bench::PictureFile(s.w, s.h, s.bits);
    for (auto _ : state) {
        int w, h, n;
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    Label(state, s);
}

void Imlib(benchmark::State& state, Size s) {
    const std::string path = bench::PictureFile(s.w, s.h, s.bits);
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
    const std::string path = bench::PictureFile(s.w, s.h, s.bits);
    for (auto _ : state) {
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
        benchmark::DoNotOptimize(pixbuf);
        g_object_unref(pixbuf);
    }
    Label(state, s);
}

void Floor(benchmark::State& state, Size s) {
    const std::string path = bench::PictureFile(s.w, s.h, s.bits);
    std::vector<std::uint8_t> out(std::size_t(s.w) * s.h * 4);
    const std::vector<std::uint8_t> source(out.size(), 0x5A);
    for (auto _ : state) {
        const std::vector<std::uint8_t> bytes = bitmap::ReadWholeFile(path);
        benchmark::DoNotOptimize(bytes.data());
        std::memcpy(out.data(), source.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    Label(state, s);
}

const Size kSizes[] = {{1920, 1080, 24}, {3840, 2160, 24}, {1920, 1080, 8}, {1920, 1080, 32}};

}  // namespace

int main(int argc, char** argv) {
    for (const Size& s : kSizes) {
        const std::string group = "/" + std::to_string(s.w) + "x" + std::to_string(s.h) + "x" + std::to_string(s.bits);
        benchmark::RegisterBenchmark(("ours" + group).c_str(), Ours, s)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("floor" + group).c_str(), Floor, s)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("qt_reader" + group).c_str(), QtReader, s)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("stb_image" + group).c_str(), Stb, s)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("imlib2" + group).c_str(), Imlib, s)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("gdk_pixbuf" + group).c_str(), Pixbuf, s)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios("ours", "Decoding");
    return 0;
}
