// What the thumbnails' sweep takes from a game beside it. The stand-in for
// the game is a loop on every core, its rate of turns counted; it runs in
// turns alone, beside the sweep as it was (the folder asked of the worker's
// own threads, nice 10), and beside the sweep as it is (two threads at the
// idle priority and I/O class, paused while the cores are busy), each with
// an empty cache. Printed: each sweep's cost to the stand-in as a ratio of
// its rate alone, and the thumbnails each sweep made while the stand-in ran
// and in as long again once it stopped.
//
// bench_beside_game [rounds] [ms a turn]
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "platform/picture/ThumbnailCache.h"
#include "platform/picture/ThumbnailWorker.h"
#include "platform/work/Bands.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPictures = 5000;

// One core's loop: a little arithmetic a turn, the count published now and then.
struct alignas(64) Lane {
    std::atomic<std::uint64_t> turns{0};
    std::atomic<std::uint64_t> sink{0};  // keeps the arithmetic from being left out
};

class StandIn {
public:
    explicit StandIn(int cores) : lanes_(std::size_t(cores)) {
        for (Lane& lane : lanes_)
            threads_.emplace_back([this, &lane] {
                std::uint64_t x = 88172645463325252u, n = 0;
                while (!stop_.load(std::memory_order_relaxed)) {
                    if (!running_.load(std::memory_order_relaxed)) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        continue;
                    }
                    for (int i = 0; i < 4096; ++i) x ^= x << 13, x ^= x >> 7, x ^= x << 17;
                    n += 4096;
                    lane.turns.store(n, std::memory_order_relaxed);
                    lane.sink.store(x, std::memory_order_relaxed);
                }
            });
    }
    ~StandIn() {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }
    void Run(bool on) { running_ = on; }
    std::uint64_t Turns() const {
        std::uint64_t sum = 0;
        for (const Lane& lane : lanes_) sum += lane.turns.load(std::memory_order_relaxed);
        return sum;
    }

private:
    std::vector<Lane> lanes_;
    std::vector<std::thread> threads_;
    std::atomic<bool> running_{false}, stop_{false};
};

enum class Beside { Nothing, SweepBefore, Sweep };
const char* NameOf(Beside b) {
    return b == Beside::Nothing ? "alone" : b == Beside::SweepBefore ? "sweep before" : "sweep now";
}

// A sweep of the whole folder, held but in its own turns.
struct Sweeper {
    Sweeper(const std::vector<QByteArray>& paths, const std::string& cache, bool now)
        : worker(platform::ThumbnailCache(cache)) {
        QObject::connect(&worker, &platform::ThumbnailWorker::Answered, [this](const platform::ThumbnailAnswer&) { ++made; });
        worker.Hold();
        std::vector<platform::ThumbnailWorker::Request> requests;
        for (const QByteArray& path : paths)
            requests.push_back({path, platform::ThumbnailFlavour::Normal, now ? 1 << 30 : 0, false, now});
        worker.Ask(requests);
    }
    platform::ThumbnailWorker worker;
    int made = 0;
};

void Pump(Clock::time_point until) {
    while (Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const std::chrono::milliseconds length(argc > 2 ? std::max(1, std::atoi(argv[2])) : 400);
    QTemporaryDir root;
    const std::string base = QFile::encodeName(root.path()).toStdString();
    std::vector<QByteArray> paths;
    for (const std::string& path : bench::HardLinkedScreenshots(base + "/Screenshots", kPictures))
        paths.push_back(QByteArray::fromStdString(path));
    const int cores = work::UsableCores();
    std::printf("stand-in on %d cores, %d rounds of turns of %lld ms, %d 1080p screenshots a sweep\n", cores, turns,
                static_cast<long long>(length.count()), kPictures);
    StandIn game(cores);
    const std::string cacheOf[3] = {"", base + "/cache-before/thumbnails", base + "/cache-now/thumbnails"};
    auto before = std::make_unique<Sweeper>(paths, cacheOf[1], false);
    auto now = std::make_unique<Sweeper>(paths, cacheOf[2], true);
    Sweeper* const of[3] = {nullptr, before.get(), now.get()};
    // Short turns, the three in an order turned each round: the machine's
    // own drift (other programs' load) falls alike on each, and each sweep's
    // turn is set against the turn alone of its round.
    std::vector<double> rates[3];
    int madeWhile[3] = {0, 0, 0};
    game.Run(true);
    Pump(Clock::now() + std::chrono::milliseconds(500));
    for (int t = 0; t < turns; ++t) {
        const Beside order[3][3] = {{Beside::Nothing, Beside::SweepBefore, Beside::Sweep},
                                    {Beside::Sweep, Beside::Nothing, Beside::SweepBefore},
                                    {Beside::SweepBefore, Beside::Sweep, Beside::Nothing}};
        for (Beside b : order[t % 3]) {
            Sweeper* const sweeper = of[int(b)];
            if (sweeper) sweeper->worker.Release();
            // Its first moment is the last one's work in hand finishing.
            Pump(Clock::now() + std::chrono::milliseconds(100));
            const int made = sweeper ? sweeper->made : 0;
            const std::uint64_t from = game.Turns();
            const Clock::time_point start = Clock::now();
            Pump(start + length);
            const double rate = double(game.Turns() - from) / std::chrono::duration<double>(Clock::now() - start).count();
            rates[int(b)].push_back(rate);
            if (sweeper) {
                madeWhile[int(b)] += sweeper->made - made;
                sweeper->worker.Hold();
            }
        }
    }
    game.Run(false);
    std::vector<double> cost[3];
    for (int t = 0; t < turns; ++t)
        for (int b : {1, 2}) cost[b].push_back(1 - rates[b][std::size_t(t)] / rates[0][std::size_t(t)]);
    const double ranSeconds = turns * std::chrono::duration<double>(length).count();
    // Once the stand-in stops, each sweep anew into an empty cache (the one
    // before may have swept the whole folder in its turns), alone for a while.
    before.reset();
    now.reset();
    double madeAfter[3] = {0, 0, 0};
    for (int b : {1, 2}) {
        std::filesystem::remove_all(cacheOf[b]);
        Sweeper sweeper(paths, cacheOf[b], b == 2);
        sweeper.worker.Release();
        const Clock::time_point start = Clock::now();
        Pump(start + std::chrono::seconds(1));
        madeAfter[b] = sweeper.made / std::chrono::duration<double>(Clock::now() - start).count();
        sweeper.worker.AbandonAll();
    }
    for (int b : {1, 2}) {
        const auto [low, high] = std::minmax_element(cost[b].begin(), cost[b].end());
        std::printf("%-12s the stand-in's rate %.4f of its rate alone (cost %.2f%%, turns %.2f%%..%.2f%%); "
                    "%.1f thumbnails a second while it runs, %.1f once it stops\n",
                    NameOf(Beside(b)), 1 - Median(cost[b]), 100 * Median(cost[b]), 100 * *low, 100 * *high,
                    madeWhile[b] / ranSeconds, madeAfter[b]);
    }
    std::printf("alone: %.4g turns a second (median of %d turns)\n", Median(rates[0]), turns);
    return 0;
}
