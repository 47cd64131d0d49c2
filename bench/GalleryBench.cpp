// The gallery as a user meets it, in the real window: Ctrl+G on a folder of
// 1,000 1080p screenshots with an empty cache, until the first screenful is
// in, until the last of the 1,000 cache files is written with nothing
// scrolled (the gallery sweeps the folder behind what shows), and until the
// last thumbnail is in when paging down as fast as each screen comes; and
// with the cache filled; the memory of the gallery over 10,000
// screenshots against the window without it; and the worst frame of a flick
// through 10,000 entries against a plain paint of the window, and a repaint
// of the screen with the days under the thumbnails held against one that
// looks at each file. Each time is also given as a ratio to decoding the
// same pictures with our loader on one thread, run just before.
//
// The screenshots are hard links of one file, as in bench_thumbs: the names
// are distinct files to the cache, the bytes are read from memory.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "BenchSupport.h"
#include "game/LaunchOptions.h"
#include "main_window/GalleryThumbs.h"
#include "main_window/TfMain.h"
#include "platform/picture/PictureFacts.h"
#include "platform/picture/PictureLoader.h"
#include "platform/widgets/GalleryView.h"

namespace {

using platform::GalleryPictures;

struct Game {
    QTemporaryDir root;
    std::vector<QByteArray> paths;
};

std::unique_ptr<Game> MakeGame(int count) {
    auto game = std::make_unique<Game>();
    const std::string root = QFile::encodeName(game->root.path()).toStdString();
    std::filesystem::create_directories(root + "/Screenshots");
    for (const char* name : {"/EverQuest.exe", "/eqclient.ini"}) std::fclose(std::fopen((root + name).c_str(), "w"));
    for (const std::string& path : bench::HardLinkedScreenshots(root + "/Screenshots", count))
        game->paths.push_back(QByteArray::fromStdString(path));
    return game;
}


double Ms(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

std::unique_ptr<main_window::TfMain> OpenWindow(const Game& game) {
    game::LaunchMode = game::lmPath;
    game::LaunchPath = game.root.path();
    auto window = std::make_unique<main_window::TfMain>();
    window->ShowPlaced();
    while (window->FirstActivatePending()) QApplication::processEvents();
    return window;
}

// Whether every entry on screen has its thumbnail (or its failure).
bool ScreenIn(main_window::TfMain& window) {
    platform::GalleryView* gallery = window.GalleryForTests();
    const platform::GalleryGrid grid = gallery->Grid();
    const int offset = gallery->verticalScrollBar()->value();
    const GalleryPictures& pictures = *window.GalleryThumbsForTests();
    for (int row = grid.FirstShown(0, offset), last = grid.LastShown(grid.height, offset); row <= last; ++row)
        if (pictures.PictureOf(row).state == GalleryPictures::State::Coming) return false;
    return true;
}

void WaitFor(const std::function<bool()>& done) {
    while (!done()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

double DecodeAll(const Game& game, std::size_t count) {
    QElapsedTimer clock;
    clock.start();
    for (std::size_t i = 0; i < count; ++i) {
        QImage picture = platform::LoadPicture(game.paths[i]);
        if (picture.isNull()) std::printf("a picture did not decode\n");
    }
    return Ms(clock);
}

struct Opening {
    double screenfulMs = 0, lastMs = 0;
    int screenful = 0;
};

std::size_t CacheFiles(const std::string& cache) {
    std::size_t count = 0;
    std::error_code error;
    for (const char* flavour : {"/normal", "/large"})
        for (auto it = std::filesystem::directory_iterator(cache + flavour, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            if (it->path().extension() == ".png") ++count;
    return count;
}

enum class Then { Nothing, PageThrough, WaitForCache };

// Ctrl+G; then Page Down each time the screen is in, until the last entry's
// is, or nothing more until every picture has its file in the cache.
Opening OpenGallery(const Game& game, Then then, const std::string& cache = {}) {
    auto window = OpenWindow(game);
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier);
    Opening opening;
    WaitFor([&] { return ScreenIn(*window); });
    opening.screenfulMs = Ms(clock);
    const platform::GalleryGrid grid = window->GalleryForTests()->Grid();
    opening.screenful = grid.Columns() * grid.RowsShown();
    if (then == Then::Nothing) return opening;
    if (then == Then::WaitForCache) {
        // The files appear as the threads write them: looked at between events.
        while (CacheFiles(cache) < game.paths.size()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
        opening.lastMs = Ms(clock);
        return opening;
    }
    platform::GalleryView* gallery = window->GalleryForTests();
    const int last = gallery->model()->rowCount() - 1;
    while (window->GalleryThumbsForTests()->PictureOf(last).state == GalleryPictures::State::Coming) {
        WaitFor([&] { return ScreenIn(*window); });
        QTest::keyClick(gallery, Qt::Key_PageDown);
    }
    opening.lastMs = Ms(clock);
    return opening;
}

void Report(const char* what, double ms, double baselineMs, const char* baseline) {
    std::printf("  %-46s %8.1f ms  %6.2f x %s\n", what, ms, ms / baselineMs, baseline);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings and the thumbnails go to folders of the run's own.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + "/cache"));
    QApplication application(argc, argv);
    const std::string cache = QFile::encodeName(home.path() + "/cache/thumbnails").toStdString();

    {
        auto game = MakeGame(1000);
        DecodeAll(*game, 50);  // the file's pages in memory, the pool warm
        const double decode12 = DecodeAll(*game, 12);
        const double decode1000 = DecodeAll(*game, 1000);
        std::printf("Ctrl+G on 1,000 1080p screenshots (%d threads make thumbnails)\n",
                    platform::ThumbnailWorker::DefaultThreads());
        std::printf("  baseline: decoding 12 of them on one thread %.1f ms, all 1,000 %.1f ms\n", decode12, decode1000);
        std::filesystem::remove_all(cache);
        const Opening empty = OpenGallery(*game, Then::WaitForCache, cache);
        Report(("empty cache: first screenful (" + std::to_string(empty.screenful) + ")").c_str(), empty.screenfulMs,
               decode12, "decoding 12");
        Report("empty cache: the last of 1,000 in the cache, no paging", empty.lastMs, decode1000, "decoding 1,000");
        std::filesystem::remove_all(cache);
        const Opening paged = OpenGallery(*game, Then::PageThrough);
        Report("empty cache: the last of 1,000, paging down", paged.lastMs, decode1000, "decoding 1,000");
        const Opening filled = OpenGallery(*game, Then::Nothing);
        Report("filled cache: first screenful", filled.screenfulMs, decode12, "decoding 12");
    }

    {
        auto game = MakeGame(10000);
        std::filesystem::remove_all(cache);
        auto window = OpenWindow(*game);
        QApplication::processEvents();
        const long before = bench::ResidentBytes();
        // A plain paint of the window, the baseline of a frame.
        double plainWorst = 0;
        for (int i = 0; i < 50; ++i) {
            QElapsedTimer clock;
            clock.start();
            window->repaint();
            plainWorst = std::max(plainWorst, Ms(clock));
        }
        QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier);
        WaitFor([&] { return ScreenIn(*window); });
        const long opened = bench::ResidentBytes();
        // The flick: a third of a screen a step, each step's events and paint one frame.
        platform::GalleryView* gallery = window->GalleryForTests();
        QScrollBar* bar = gallery->verticalScrollBar();
        double worst = 0, total = 0;
        int frames = 0;
        for (int at = 0; at <= bar->maximum(); at += std::max(1, bar->pageStep() / 3)) {
            QElapsedTimer clock;
            clock.start();
            bar->setValue(at);
            QApplication::processEvents();
            gallery->viewport()->repaint();
            const double ms = Ms(clock);
            worst = std::max(worst, ms);
            total += ms;
            ++frames;
        }
        WaitFor([&] { return ScreenIn(*window); });
        long most = bench::ResidentBytes();
        // And back up through it, once more, the shelf at its bound all the way.
        for (int at = bar->maximum(); at >= 0; at -= std::max(1, bar->pageStep())) {
            bar->setValue(at);
            QApplication::processEvents();
            WaitFor([&] { return ScreenIn(*window); });
            most = std::max(most, bench::ResidentBytes());
        }
        // A repaint of the screen shown, as an arriving thumbnail or the
        // selection asks for: with the days held, and with each day looked
        // at in the file as every paint once did.
        const auto repaint = [&] {
            QElapsedTimer clock;
            clock.start();
            for (int i = 0; i < 50; ++i) gallery->viewport()->repaint();
            return Ms(clock) / 50;
        };
        const double daysHeld = repaint();
        const auto dates = gallery->DateOf;
        const QByteArray shots = QFile::encodeName(game->root.path() + "/Screenshots/");
        gallery->DateOf = [&](int row) {
            return platform::ShortDateOf(shots + QFile::encodeName(gallery->model()->index(row, 0).data().toString()));
        };
        const double daysLookedAt = repaint();
        gallery->DateOf = dates;
        std::printf("The gallery of 10,000 1080p screenshots\n");
        std::printf("  the window without it %.1f MB; opened +%.1f MB; after a flick through all and back +%.1f MB "
                    "(%.2f x the window); thumbnails held %zu, %.1f MB\n",
                    double(before) / 1e6, double(opened - before) / 1e6, double(most - before) / 1e6,
                    double(most - before) / double(before), window->GalleryThumbsForTests()->Shelf().Count(),
                    double(window->GalleryThumbsForTests()->Shelf().Bytes()) / 1e6);
        std::printf("  flick through 10,000 (%d frames): worst frame %.2f ms, mean %.2f ms; "
                    "%.2f x and %.2f x the worst plain paint of the window (%.2f ms)\n",
                    frames, worst, total / frames, worst / plainWorst, total / frames / plainWorst, plainWorst);
        std::printf("  a repaint of the screen shown: %.2f ms with the days held, %.2f ms with each looked at in its "
                    "file (%.2f x that); %.2f x and %.2f x the worst plain paint of the window\n",
                    daysHeld, daysLookedAt, daysHeld / daysLookedAt, daysHeld / plainWorst, daysLookedAt / plainWorst);
    }
    game::LaunchMode = game::lmDefault;
    return 0;
}
