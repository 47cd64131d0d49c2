// A gallery's first opening of a big folder: thumbnails of 1,000 1080p
// screenshots into an empty cache, until the last is written, against the
// same folder with the cache filled, and against Qt's and gdk-pixbuf's own
// load and scale (and PNG with the same keys) on as many threads.
//
// The floor makes each thumbnail in one pass: the file read in slices, its
// 24-bit rows added straight into a box average's column sums, the PNG
// written with the same keys into the same cache as ours, on as many threads.
//
// The screenshots are hard links of one file: a thousand names, each its own
// URI and thumbnail, read from memory as a folder just browsed is, without
// six gigabytes of disk.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <immintrin.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "BenchSupport.h"
#include "platform/picture/ThumbnailCache.h"
#include "platform/picture/ThumbnailMaker.h"
#include "platform/picture/ThumbnailWorker.h"

namespace {

constexpr int kPictures = 1000;
constexpr int kScreenful = 12;  // 4 x 3, what the designed window shows

struct Folder {
    QTemporaryDir root;
    std::vector<QByteArray> paths;
    std::string Cache() const { return QFile::encodeName(root.path()).toStdString() + "/cache/thumbnails"; }
};

// Made once, on first use, and removed with its thousand links at exit: one
// left behind by each run used up the shared source's link count, after
// which every run copied 6 GB.
Folder& Screenshots() {
    static const std::unique_ptr<Folder> folder = [] {
        auto f = std::make_unique<Folder>();
        const std::string pictures = QFile::encodeName(f->root.path()).toStdString() + "/Screenshots";
        for (const std::string& path : bench::HardLinkedScreenshots(pictures, kPictures))
            f->paths.push_back(QByteArray::fromStdString(path));
        return f;
    }();
    return *folder;
}

void EmptyCache(const Folder& folder) { std::filesystem::remove_all(folder.Cache()); }

// All of the folder through the worker, in the gallery's order; the time to
// the first screenful as a counter.
void RunWorker(benchmark::State& state, int threads, bool filled, platform::ThumbnailFlavour flavour) {
    Folder& folder = Screenshots();
    std::vector<platform::ThumbnailWorker::Request> requests;
    for (int i = 0; i < kPictures; ++i) requests.push_back({folder.paths[std::size_t(i)], flavour, i});
    if (filled) {
        EmptyCache(folder);
        platform::ThumbnailWorker worker(platform::ThumbnailCache(folder.Cache()));
        int answered = 0;
        QObject::connect(&worker, &platform::ThumbnailWorker::Answered, [&](const platform::ThumbnailAnswer&) { ++answered; });
        worker.Ask(requests);
        while (answered < kPictures) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    double screenfulMs = 0;
    int made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!filled) EmptyCache(folder);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        platform::ThumbnailWorker worker(platform::ThumbnailCache(folder.Cache()), threads);
        int answered = 0;
        QObject::connect(&worker, &platform::ThumbnailWorker::Answered, [&](const platform::ThumbnailAnswer& a) {
            if (++answered == kScreenful) screenfulMs += double(clock.nsecsElapsed()) / 1e6;
            made += a.thumbnail.isNull() ? 0 : 1;
        });
        worker.Ask(requests);
        while (answered < kPictures) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (made != kPictures * int(state.iterations())) state.SkipWithError("a thumbnail was not made");
    state.counters["first_screenful_ms"] = screenfulMs / double(state.iterations());
    state.SetLabel(std::to_string(threads) + " threads");
}

void Ours(benchmark::State& state, int threads, platform::ThumbnailFlavour flavour) {
    RunWorker(state, threads, false, flavour);
}
void OursFilled(benchmark::State& state) {
    RunWorker(state, platform::ThumbnailWorker::DefaultThreads(), true, platform::ThumbnailFlavour::Large);
}

// Little-endian fields of the bench's own bitmaps.
std::uint32_t Word(const std::uint8_t* p) { return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t(p[3]) << 24; }

// A row's bytes into 16-bit sums (a target row of a 1080p screenshot covers
// at most 15 rows at 128 pixels, 8 at 256), sixteen a step where the
// processor has them.
__attribute__((target("avx2"))) void AddRowAvx2(const std::uint8_t* row, std::uint16_t* sums, std::size_t n) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        auto* at = reinterpret_cast<__m256i*>(sums + i);
        const __m256i bytes = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)));
        _mm256_storeu_si256(at, _mm256_add_epi16(_mm256_loadu_si256(at), bytes));
    }
    for (; i < n; ++i) sums[i] = std::uint16_t(sums[i] + row[i]);
}

void AddRow(const std::uint8_t* row, std::uint16_t* sums, std::size_t n) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return AddRowAvx2(row, sums, n);
    for (std::size_t i = 0; i < n; ++i) sums[i] = std::uint16_t(sums[i] + row[i]);
}

// One thumbnail at the floor: a 24-bit file's rows, in slices of a reused
// buffer, each added once into the column sums of its target row; a target
// row done is averaged over its columns' boxes. The same stat, PNG and
// rename as ours.
bool FloorThumbnail(const platform::ThumbnailCache& cache, const QByteArray& path, platform::ThumbnailFlavour flavour,
                    std::vector<std::uint8_t>& slice, std::vector<std::uint16_t>& sums) {
    const std::optional<platform::ThumbnailSource> source = platform::ThumbnailSource::Of(path);
    if (!source) return false;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::uint8_t head[54];
    if (::pread(fd, head, sizeof head, 0) != ssize_t(sizeof head)) return ::close(fd), false;
    const int W = int(Word(head + 18)), signedH = int(Word(head + 22)), H = std::abs(signedH);
    const std::size_t offset = Word(head + 10), rowBytes = (std::size_t(W) * 3 + 3) & ~std::size_t(3);
    const QSize size = platform::ThumbnailSize({W, H}, platform::LongestSide(flavour));
    const int w = size.width(), h = size.height();
    QImage out(size, QImage::Format_RGB32);
    sums.assign(std::size_t(W) * 3, std::uint16_t(0));
    const int rowsPerSlice = int(slice.size() / rowBytes);
    int current = -1, rowsIn = 0;
    const auto emit = [&] {
        auto* target = reinterpret_cast<std::uint32_t*>(out.scanLine(current));
        for (int ox = 0; ox < w; ++ox) {
            const int from = ox * W / w, to = (ox + 1) * W / w;
            std::uint32_t c[3] = {};
            for (int x = from; x < to; ++x)
                for (int k = 0; k < 3; ++k) c[k] += sums[std::size_t(x) * 3 + std::size_t(k)];
            // One reciprocal a pixel: three integer divisions each would cost
            // as much as the rest of the average.
            const float share = 1.f / float((to - from) * rowsIn);
            const auto level = [&](int k) { return std::uint32_t(float(c[k]) * share); };
            target[ox] = 0xFF000000u | level(2) << 16 | level(1) << 8 | level(0);
        }
        std::fill(sums.begin(), sums.end(), std::uint16_t(0));
        rowsIn = 0;
    };
    bool whole = true;
    for (int first = 0; first < H && whole; first += rowsPerSlice) {
        const int count = std::min(rowsPerSlice, H - first);
        const std::size_t bytes = std::size_t(count) * rowBytes;
        whole = ::pread(fd, slice.data(), bytes, off_t(offset + std::size_t(first) * rowBytes)) == ssize_t(bytes);
        for (int r = 0; r < count && whole; ++r) {
            const int y = signedH < 0 ? first + r : H - 1 - (first + r);
            const int oy = int(std::int64_t(y) * h / H);
            if (oy != current && rowsIn > 0) emit();
            current = oy;
            const std::uint8_t* row = slice.data() + std::size_t(r) * rowBytes;
            AddRow(row, sums.data(), std::size_t(W) * 3);
            ++rowsIn;
        }
    }
    ::close(fd);
    if (!whole) return false;
    if (rowsIn > 0) emit();
    return cache.Write(*source, flavour, out, {W, H});
}

void Floor(benchmark::State& state, int threads, platform::ThumbnailFlavour flavour) {
    Folder& folder = Screenshots();
    for (auto _ : state) {
        state.PauseTiming();
        EmptyCache(folder);
        platform::ThumbnailCache cache(folder.Cache());
        cache.Open();
        state.ResumeTiming();
        std::atomic<int> next{0}, made{0};
        std::vector<std::thread> crew;
        for (int t = 0; t < threads; ++t)
            crew.emplace_back([&] {
                // At the worker's own priority, so that a loaded machine
                // slows the floor as much as ours.
                ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
                std::vector<std::uint8_t> slice(std::size_t(256) << 10);
                std::vector<std::uint16_t> sums;
                for (int i = next++; i < kPictures; i = next++)
                    if (FloorThumbnail(cache, folder.paths[std::size_t(i)], flavour, slice, sums)) ++made;
            });
        for (std::thread& t : crew) t.join();
        if (made != kPictures) state.SkipWithError("a thumbnail was not made");
    }
    state.SetLabel(std::to_string(threads) + " threads");
}

// The others' way, on as many threads as ours, each taking the next picture:
// decode, scale to the same size, and write a PNG with the same keys into
// the cache (a temporary renamed, as the standard asks).
void Theirs(benchmark::State& state, const std::function<bool(const QByteArray& path, const std::string& into)>& make) {
    Folder& folder = Screenshots();
    const int threads = platform::ThumbnailWorker::DefaultThreads();
    for (auto _ : state) {
        state.PauseTiming();
        EmptyCache(folder);
        std::filesystem::create_directories(folder.Cache() + "/large");
        state.ResumeTiming();
        std::atomic<int> next{0}, made{0};
        std::vector<std::thread> crew;
        for (int t = 0; t < threads; ++t)
            crew.emplace_back([&] {
                for (int i = next++; i < kPictures; i = next++) {
                    const QByteArray& path = folder.paths[std::size_t(i)];
                    const std::string into =
                        folder.Cache() + "/large/" + platform::ThumbnailName(platform::ThumbnailUri(path)).toStdString();
                    if (make(path, into)) ++made;
                }
            });
        for (std::thread& t : crew) t.join();
        if (made != kPictures) state.SkipWithError("a thumbnail was not made");
    }
    state.SetLabel(std::to_string(threads) + " threads");
}

bool Rename(const std::string& temporary, const std::string& into) {
    return std::rename(temporary.c_str(), into.c_str()) == 0;
}

void QtWay(benchmark::State& state) {
    Theirs(state, [](const QByteArray& path, const std::string& into) {
        QImageReader reader(QFile::decodeName(path));
        QImage picture = reader.read();
        if (picture.isNull()) return false;
        QImage thumbnail = picture.scaled(platform::ThumbnailSize(picture.size(), 256), Qt::IgnoreAspectRatio,
                                          Qt::SmoothTransformation);
        const auto source = platform::ThumbnailSource::Of(path).value();
        thumbnail.setText("Thumb::URI", QString::fromLatin1(source.uri));
        thumbnail.setText("Thumb::MTime", QString::number(source.modified));
        thumbnail.setText("Thumb::Size", QString::number(source.size));
        const std::string temporary = into + ".part";
        return thumbnail.save(QString::fromStdString(temporary), "PNG") && Rename(temporary, into);
    });
}

void PixbufWay(benchmark::State& state) {
    Theirs(state, [](const QByteArray& path, const std::string& into) {
        // As GNOME's thumbnailer loads: scaled while it is read.
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_scale(path.constData(), 256, 256, TRUE, nullptr);
        if (pixbuf == nullptr) return false;
        const auto source = platform::ThumbnailSource::Of(path).value();
        const QByteArray mtime = QByteArray::number(source.modified), size = QByteArray::number(source.size);
        const std::string temporary = into + ".part";
        const bool ok = gdk_pixbuf_save(pixbuf, temporary.c_str(), "png", nullptr, "tEXt::Thumb::URI",
                                        source.uri.constData(), "tEXt::Thumb::MTime", mtime.constData(),
                                        "tEXt::Thumb::Size", size.constData(), nullptr) &&
                        Rename(temporary, into);
        g_object_unref(pixbuf);
        return ok;
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // The window frees scaled views of megabytes long before a gallery
    // opens, and the C library then keeps blocks below that size in its
    // heap rather than mapping each (a thumbnail of 256 pixels is 144 KiB).
    // So does this, so that neither ours nor the floor depends on what ran
    // before it in the process.
    void* volatile block = std::malloc(std::size_t(8) << 20);  // volatile: no pair the compiler may drop
    std::free(block);
    const std::string pictures = "/" + std::to_string(kPictures) + "x1920x1080";
    const int all = platform::ThumbnailWorker::DefaultThreads();
    const auto twice = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(2); };
    // Ours and the floor side by side, for each size and thread count: the
    // floor's ratios are read within one group.
    for (const auto flavour : {platform::ThumbnailFlavour::Normal, platform::ThumbnailFlavour::Large})
        for (const int threads : {all, 1}) {
            const std::string group = pictures + "/" + std::to_string(platform::LongestSide(flavour)) + "px/" +
                                      std::to_string(threads) + (threads == 1 ? "_thread" : "_threads");
            twice(benchmark::RegisterBenchmark(("ours" + group).c_str(), Ours, threads, flavour));
            twice(benchmark::RegisterBenchmark(("floor" + group).c_str(), Floor, threads, flavour));
        }
    const std::string group = pictures + "/256px/" + std::to_string(all) + "_threads";
    twice(benchmark::RegisterBenchmark(("ours_filled_cache" + group).c_str(), OursFilled));
    twice(benchmark::RegisterBenchmark(("qt" + group).c_str(), QtWay));
    twice(benchmark::RegisterBenchmark(("gdk_pixbuf" + group).c_str(), PixbufWay));
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios("ours", "Thumbnails of a folder, to the last written");
    reporter.PrintRatios("floor", "Thumbnails against the floor of one pass");
    benchmark::Shutdown();
    return 0;
}
