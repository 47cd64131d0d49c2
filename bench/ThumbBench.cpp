// A gallery's first opening of a big folder: thumbnails of 1,000 1080p
// screenshots into an empty cache, until the last is written, against the
// same folder with the cache filled, and against Qt's and gdk-pixbuf's own
// load and scale (and PNG with the same keys) on as many threads.
//
// The screenshots are hard links of one file: a thousand names, each its own
// URI and thumbnail, read from memory as a folder just browsed is, without
// six gigabytes of disk.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QTemporaryDir>
#include <memory>
#include <atomic>
#include <filesystem>
#include <gdk-pixbuf/gdk-pixbuf.h>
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
void RunWorker(benchmark::State& state, int threads, bool filled) {
    Folder& folder = Screenshots();
    std::vector<platform::ThumbnailWorker::Request> requests;
    for (int i = 0; i < kPictures; ++i) requests.push_back({folder.paths[std::size_t(i)], platform::ThumbnailFlavour::Large, i});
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

void Ours(benchmark::State& state) { RunWorker(state, platform::ThumbnailWorker::DefaultThreads(), false); }
void OursOneThread(benchmark::State& state) { RunWorker(state, 1, false); }
void OursFilled(benchmark::State& state) { RunWorker(state, platform::ThumbnailWorker::DefaultThreads(), true); }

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
    const std::string group = "/" + std::to_string(kPictures) + "x1920x1080";
    benchmark::RegisterBenchmark(("ours" + group).c_str(), Ours)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark(("ours_one_thread" + group).c_str(), OursOneThread)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark(("ours_filled_cache" + group).c_str(), OursFilled)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark(("qt" + group).c_str(), QtWay)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark(("gdk_pixbuf" + group).c_str(), PixbufWay)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios("ours", "Thumbnails of a folder, to the last written");
    benchmark::Shutdown();
    return 0;
}
