// The two things a user waits for: Next on a big screenshot (load, both
// preview passes, one paint of the scaled view) against the obvious Qt way of
// doing the same, and filling the list from a huge folder against the floor of
// reading, matching and sorting the names.
#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <strings.h>
#include <unistd.h>

#include "BenchSupport.h"
#include "game/LaunchOptions.h"
#include "main_window/TfMain.h"
#include "platform/desktop/FolderWatch.h"
#include "platform/picture/PictureAhead.h"
#include "platform/picture/PictureLoader.h"
#include "platform/picture/SmoothScale.h"
#include "platform/work/Bands.h"
#include "tools/bmpwriter/MakeBmp.h"

namespace {

struct Game {
    QTemporaryDir root;
    QString pics;
};

std::unique_ptr<Game> MakeGame(int w, int h) {
    auto g = std::make_unique<Game>();
    const QString r = g->root.path();
    std::filesystem::create_directories((r + "/Screenshots").toStdString());
    for (const char* name : {"/EverQuest.exe", "/eqclient.ini"}) bmpwriter::WriteBytes((r + name).toStdString(), {});
    const std::string src = bench::PictureFile(w, h, 24);
    for (const char* name : {"/Screenshots/eq1.bmp", "/Screenshots/eq2.bmp"})
        std::filesystem::copy_file(src, (r + name).toStdString());
    g->pics = r + "/Screenshots/";
    return g;
}

enum class Neighbour { Unprepared, Prepared };
enum class Window { Normal, Maximised };

// Between two pictures, as Next and First: with the neighbour's work ahead
// thrown away before each step, or let finish while the user would look; in
// the window at its first size, or maximised on the 1080p screen, where the
// preview is a screenshot shrunk by 1.3 (1080p) or 2.6 (4K).
void Next(benchmark::State& state, int w, int h, Neighbour neighbour, Window shown) {
    auto game = MakeGame(w, h);
    game::LaunchMode = game::lmPath;
    game::LaunchPath = game->root.path();
    main_window::TfMain window;
    window.SetShowMaximized(shown == Window::Maximised);
    window.ShowPlaced();
    while (window.FirstActivatePending()) QApplication::processEvents();
    platform::PictureAhead& ahead = window.AheadForTests();
    // Each step's own time too: a step that decodes where the others take
    // what was prepared shows as the worst against the median.
    std::vector<double> steps;
    for (auto _ : state) {
        state.PauseTiming();
        if (neighbour == Neighbour::Unprepared) ahead.Drop();
        ahead.WaitIdle();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (window.ControlsForTests().cFile->ItemIndex() == 0) {
            window.bNextClick();
        } else {
            window.bFirstClick();
        }
        QImage painted = window.ControlsForTests().iPic->grab().toImage();
        benchmark::DoNotOptimize(painted.constBits());
        steps.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (!steps.empty()) {
        std::sort(steps.begin(), steps.end());
        const double median = steps[steps.size() / 2];
        state.counters["median_ms"] = median;
        state.counters["worst_ms"] = steps.back();
        state.counters["worst_over_median"] = median > 0 ? steps.back() / median : 0;
    }
    const QSize preview = window.ControlsForTests().iPic->size();
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h) + " shown at " + std::to_string(preview.width()) + "x" +
                   std::to_string(preview.height()));
}

void QtWay(benchmark::State& state, int w, int h) {
    auto game = MakeGame(w, h);
    const QSize shown(408, 306);
    int n = 0;
    for (auto _ : state) {
        QImageReader reader(game->pics + (n++ % 2 ? "eq1.bmp" : "eq2.bmp"));
        const QImage full = reader.read();
        const QImage scaled = full.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QImage target(shown, QImage::Format_RGB32);
        QPainter p(&target);
        p.drawImage(0, 0, scaled);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}

// The memory of a walk through fifty 4K screenshots with Next, each
// neighbour made ready ahead: what the process holds at the end beyond what
// it held before the window, in pictures of that size. A picture shown
// scaled is held as its view alone, and so is the neighbour: what is left is
// the fixed base and the two scaled views.
void MemoryOfAWalk(benchmark::State& state) {
    constexpr int kW = 3840, kH = 2160, kPictures = 50;
    QTemporaryDir root;
    const QString r = root.path();
    std::filesystem::create_directories((r + "/Screenshots").toStdString());
    for (const char* name : {"/EverQuest.exe", "/eqclient.ini"}) bmpwriter::WriteBytes((r + name).toStdString(), {});
    const std::string src = bench::PictureFile(kW, kH, 24);
    for (int i = 0; i < kPictures; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/Screenshots/eq%06d.bmp", i);
        std::filesystem::create_hard_link(src, (r + name).toStdString());
    }
    game::LaunchMode = game::lmPath;
    game::LaunchPath = r;
    double held = 0;
    for (auto _ : state) {
        const long before = bench::ResidentBytes();
        {
            main_window::TfMain window;
            window.ShowPlaced();
            while (window.FirstActivatePending()) QApplication::processEvents();
            for (int i = 1; i < kPictures; ++i) {
                window.AheadForTests().WaitIdle();
                window.bNextClick();
                benchmark::DoNotOptimize(window.ControlsForTests().iPic->grab());
            }
            window.AheadForTests().WaitIdle();
            held = double(bench::ResidentBytes() - before) / (double(kW) * kH * 4);
        }
    }
    state.counters["pictures_held"] = held;
}

// What a walk leaves resident: a window opened on the pictures, two steps of
// Next with each neighbour's work ahead let finish, the window still open. In bytes beyond
// what the process held before it.
long HeldAfterWalk(const std::vector<std::string>& pictures) {
    QTemporaryDir root;
    const QString r = root.path();
    std::filesystem::create_directories((r + "/Screenshots").toStdString());
    for (const char* name : {"/EverQuest.exe", "/eqclient.ini"}) bmpwriter::WriteBytes((r + name).toStdString(), {});
    for (std::size_t i = 0; i < pictures.size(); ++i)
        std::filesystem::create_hard_link(pictures[i], (r + "/Screenshots/eq" + QString::number(i + 1) + ".bmp").toStdString());
    game::LaunchMode = game::lmPath;
    game::LaunchPath = r;
    const long before = bench::ResidentBytes();
    main_window::TfMain window;
    window.ShowPlaced();
    while (window.FirstActivatePending()) QApplication::processEvents();
    for (int step = 0; step < 2; ++step) {
        window.AheadForTests().WaitIdle();
        window.bNextClick();
        benchmark::DoNotOptimize(window.ControlsForTests().iPic->grab());
    }
    window.AheadForTests().WaitIdle();
    QApplication::processEvents();
    return bench::ResidentBytes() - before;
}

// The memory a big picture leaves behind once the user has stepped past it:
// two 8K screenshots and then a small one, against a walk of three small
// ones, in the same process. At the end of the list the neighbour is the big
// one before, which is of another size and not kept: what the first walk
// holds beyond the second, in 8K pictures, should be none.
void MemoryAfterABigPicture(benchmark::State& state) {
    constexpr int kW = 7680, kH = 4320;
    const std::string big = bench::PictureFile(kW, kH, 24), small = bench::PictureFile(1280, 720, 24);
    double extra = 0, ratio = 0;
    for (auto _ : state) {
        HeldAfterWalk({small, small, small, small});  // the first window's one-off costs, outside both figures
        const long smallOnly = HeldAfterWalk({small, small, small});
        const long afterBig = HeldAfterWalk({big, big, small});
        extra = double(afterBig - smallOnly) / (double(kW) * kH * 4);
        ratio = double(afterBig) / double(std::max(1L, smallOnly));
    }
    state.counters["extra_8k_pictures"] = extra;
    state.counters["held_ratio"] = ratio;
}

// The preview's smooth shrink of a screenshot to the view, ours against Qt's.
void Shrink(benchmark::State& state, int w, int h, bool ours) {
    const QImage picture = platform::LoadPicture(QString::fromStdString(bench::PictureFile(w, h, 24)));
    const QSize view(408, 306);
    for (auto _ : state) {
        const QImage scaled = ours ? platform::SmoothScaled(picture, view)
                                   : picture.scaled(view, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}

// Ours against Qt's smooth scaling of the same screenshot to a maximised
// window's preview, in turns: rounds of a few shrinks each way, each round's
// times as a ratio, so that the machine's drift from minute to minute falls
// on both alike. The median ratio and the spread of the rounds; under
// taskset -c 0 both are on one core (our bands and Qt's threads alike).
void ShrinkAgainstQt(benchmark::State& state, QSize from, QSize to) {
    const QImage picture = platform::LoadPicture(QString::fromStdString(bench::PictureFile(from.width(), from.height(), 24)));
    const auto ours = [&] { return platform::SmoothScaled(picture, to); };
    const auto qts = [&] { return picture.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); };
    const auto seconds = [](const auto& shrink, int times) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < times; ++i) benchmark::DoNotOptimize(shrink().constBits());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    constexpr int kRounds = 9;
    std::vector<double> ratios, oursMs, qtsMs;
    for (auto _ : state) {
        seconds(ours, 1);
        const int times = std::clamp(int(0.02 / std::max(1e-6, seconds(qts, 1))), 1, 200);
        ratios.clear();
        oursMs.clear();
        qtsMs.clear();
        for (int round = 0; round < kRounds; ++round) {
            const double a = seconds(ours, times), b = seconds(qts, times);
            ratios.push_back(a / b);
            oursMs.push_back(a * 1000 / times);
            qtsMs.push_back(b * 1000 / times);
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["ours_ms"] = median(oursMs);
    state.counters["qt_ms"] = median(qtsMs);
    state.counters["qt_over_ours"] = 1 / median(ratios);
    state.counters["spread_low"] = 1 / *std::max_element(ratios.begin(), ratios.end());
    state.counters["spread_high"] = 1 / *std::min_element(ratios.begin(), ratios.end());
    state.SetLabel(std::to_string(work::UsableCores()) + " cores");
}

// A folder of names matching names that match and a tenth as many others.
std::string BigFolder(int matching) {
    const auto path = std::filesystem::temp_directory_path() / "lumivale-bench" / ("big-folder-" + std::to_string(matching));
    if (!std::filesystem::exists(path / "zz-done")) {
        std::filesystem::create_directories(path);
        char name[64];
        const int others = matching / 10;
        for (int i = 0; i < matching + others; ++i) {
            if (i < matching) {
                std::snprintf(name, sizeof name, "%s%07d.bmp", (i % 7 == 0) ? "EQ" : "eq", int((i * 7919LL) % matching));
            } else {
                std::snprintf(name, sizeof name, "notes%07d.txt", i);
            }
            const int fd = ::open((path / name).c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0) ::close(fd);
        }
        const int fd = ::open((path / "zz-done").c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
    return path.string();
}


void FillList(benchmark::State& state, int matching) {
    const QString folder = QString::fromStdString(BigFolder(matching));
    const long before = bench::ResidentBytes();
    auto list = std::make_unique<platform::TFileListBox>(nullptr);
    long held = 0;
    for (auto _ : state) {
        list->SetMaskQuietly(folder + "/eq*.bmp");
        list->Reread();
        benchmark::DoNotOptimize(list->Count());
        state.PauseTiming();
        held = std::max(held, bench::ResidentBytes() - before);
        state.ResumeTiming();
    }
    state.counters["bytes_a_name"] = double(held) / std::max(1, list->Count());
    state.SetLabel(std::to_string(list->Count()) + " names");
}

// From a screenshot written into the folder to its name in the list, as the
// program follows the folder: the watch's quiet moment, then the change. With
// the process's CPU time measured, what an arrival costs the program (its
// quiet moment is idle) beside what filling the list from the folder costs.
void FollowNewFile(benchmark::State& state, int matching, const char* arriving) {
    const std::string folder = BigFolder(matching);
    platform::TFileListBox list(nullptr);
    list.resize(200, 400);
    list.show();  // a shown list lays its rows out, as the window's does
    list.SetMaskQuietly(QString::fromStdString(folder) + "/eq*.bmp");
    list.Reread();
    QCoreApplication::processEvents();
    platform::FolderWatch watch;
    watch.Watch(QByteArray::fromStdString(folder));
    list.BeingWritten = [&](std::string_view name) { return watch.BeingWritten(name); };
    const auto threadSeconds = [] {
        timespec t {};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    double followSeconds = 0;
    int follows = 0;  // the arrival's and the removal's between two steps
    QObject::connect(&watch, &platform::FolderWatch::Changed, &list, [&] {
        ++follows;
        const double start = threadSeconds();
        const platform::FolderWatch::Changes changes = watch.Take();
        list.Follow(changes.names, changes.whole);
        followSeconds += threadSeconds() - start;
    });
    const std::string added = folder + "/" + arriving;
    // The change's own work on the window's thread: the watch's reading, the
    // list's change and what it paints; not the file's writing, which is the
    // writer's, nor the process's other threads.
    double changeSeconds = 0;
    for (auto _ : state) {
        const int before = list.Count();
        const int fd = ::open(added.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
        const double start = threadSeconds();
        while (list.Count() == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();  // the rows' layout and paint
        changeSeconds += threadSeconds() - start;
        state.PauseTiming();
        ::unlink(added.c_str());
        while (list.Count() != before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // Both ways: the watch and the list alone, and with the toolkit's repaint
    // of what changed on screen (the scroll bar's thumb, at least).
    state.counters["follow_ms"] = followSeconds * 1000 / std::max(1, follows);
    state.counters["with_paint_ms"] = changeSeconds * 1000 / double(state.iterations());
    state.SetLabel(std::to_string(list.Count()) + " names, " + arriving);
}

void ListFloor(benchmark::State& state, int matching) {
    const std::string folder = BigFolder(matching);
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* dir = ::opendir(folder.c_str());
        while (const dirent* e = ::readdir(dir))
            if (::fnmatch("eq*.bmp", e->d_name, FNM_CASEFOLD) == 0) names.emplace_back(e->d_name);
        ::closedir(dir);
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) < 0; });
        benchmark::DoNotOptimize(names.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" LUMIVALE_BENCH_SCREEN);
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication application(argc, argv);
    for (auto [w, h] : {std::pair{640, 360}, std::pair{1920, 1080}, std::pair{3840, 2160}, std::pair{7680, 4320}}) {
        const std::string group = "/" + std::to_string(w) + "x" + std::to_string(h);
        // 8K in the maximised window alone: its worst step against its median.
        if (w < 7680) {
            benchmark::RegisterBenchmark(("next" + group).c_str(), Next, w, h, Neighbour::Unprepared, Window::Normal)
                ->Unit(benchmark::kMillisecond);
            // Each step waits, untimed, for the work ahead: a fixed count keeps that wait bounded.
            benchmark::RegisterBenchmark(("next_prepared" + group).c_str(), Next, w, h, Neighbour::Prepared, Window::Normal)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(400);
        }
        if (w >= 1920) {
            benchmark::RegisterBenchmark(("next_maximised" + group).c_str(), Next, w, h, Neighbour::Unprepared,
                                         Window::Maximised)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("next_maximised_prepared" + group).c_str(), Next, w, h, Neighbour::Prepared,
                                         Window::Maximised)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(400);
        }
        if (w >= 7680) continue;
        benchmark::RegisterBenchmark(("qt_way" + group).c_str(), QtWay, w, h)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("shrink" + group).c_str(), Shrink, w, h, true)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("qt_shrink" + group).c_str(), Shrink, w, h, false)->Unit(benchmark::kMillisecond);
    }
    // A maximised window's preview of a 1080p and a 4K screenshot: 1.3 and 2.6 times smaller.
    const std::pair<QSize, QSize> maximised[] = {{{1920, 1080}, {1477, 831}},
                                                 {{1920, 1080}, {738, 415}},
                                                 {{3840, 2160}, {2954, 1662}},
                                                 {{3840, 2160}, {1477, 831}}};
    for (auto [from, to] : maximised) {
        const std::string name = "shrink_against_qt/" + std::to_string(from.width()) + "x" + std::to_string(from.height()) +
                                 "_to_" + std::to_string(to.width()) + "x" + std::to_string(to.height());
        benchmark::RegisterBenchmark(name.c_str(), ShrinkAgainstQt, from, to)->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    for (int matching : {100000, 1000000}) {
        const std::string group = "/" + std::to_string(matching + matching / 10);
        benchmark::RegisterBenchmark(("fill_list" + group).c_str(), FillList, matching)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("floor" + group).c_str(), ListFloor, matching)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("follow_new_file/110000", FollowNewFile, 100000, "eq9999999.bmp")
        ->Unit(benchmark::kMillisecond);
    // The CPU a change costs where a change is cheapest and dearest: a new
    // screenshot sorts last; a name that sorts first moves every other.
    benchmark::RegisterBenchmark("follow_cpu_last/110000", FollowNewFile, 100000, "eq9999999.bmp")
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->Iterations(20);
    benchmark::RegisterBenchmark("follow_cpu_last/1100000", FollowNewFile, 1000000, "eq9999999.bmp")
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->Iterations(20);
    benchmark::RegisterBenchmark("follow_cpu_first/1100000", FollowNewFile, 1000000, "eq!.bmp")
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->Iterations(20);
    benchmark::RegisterBenchmark("memory_of_a_walk/50x3840x2160", MemoryOfAWalk)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("memory_after_a_big_picture/7680x4320", MemoryAfterABigPicture)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios("next", "Next on a screenshot");
    reporter.PrintRatiosTo("next/640x360", "Next against the fixed cost of a Next between small pictures");
    reporter.PrintRatios("floor", "Filling the list");
    reporter.PrintCpuTo("follow_cpu", "fill_list/1100000",
                        "A change followed, in the whole process, against filling the list from a million names");
    return 0;
}
