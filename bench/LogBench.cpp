// Reading a game log against grep -c 'You have entered' over the same file:
// a generated 512 MiB log (a player's years: fights, chat, zones, nights
// away) in the page cache, both read whole, the median of several runs each.
// Then what an append costs: the lines a game writes in a minute, read from
// where the last reading ended, against reading that whole log; and the same
// as the window has it, the game folder's logs looked at again and a new
// snapshot of what they say made (the index of the log that grew copied);
// and a start that finds what is known of the log in the cache.
//
//   build/bench/bench_log [MiB] [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "game/GameLogs.h"
#include "platform/system/LogScan.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char* const kSaid[] = {
    "You slash a gnoll pup for 12 points of damage.",
    "A gnoll pup hits YOU for 4 points of damage.",
    "Xanthor tells the guild, 'anyone up for the Hate raid tonight?'",
    "You have gained experience!",
    "A large rat has been slain by Xanthor!",
    "Your Kick skill has increased to 12.",
    "Tarnel shouts, 'LFG cleric 40 in Lower Guk'",
    "You begin casting Minor Healing.",
};
const char* const kZones[] = {"Greater Faydark", "The Plane of Hate", "Lower Guk", "North Freeport", "The Nektulos Forest"};

// Lines a second or two apart, a zone now and then, an evening's pause
// every few thousand lines; CRLF, as the game writes them.
void Append(std::string& out, std::time_t& t, std::uint64_t& n) {
    char stamp[32];
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(stamp, sizeof stamp, "[%a %b %d %H:%M:%S %Y] ", &local);
    out += stamp;
    if (n % 300 == 0) {
        out += "You have entered ";
        out += kZones[(n / 300) % std::size(kZones)];
        out += ".";
    } else {
        out += kSaid[n % std::size(kSaid)];
    }
    out += "\r\n";
    ++n;
    t += 1 + std::time_t(n % 3 == 0);
    if (n % 20000 == 0) t += 20 * 3600;
}

double GrepOnce(const char* path) {
    const auto start = Clock::now();
    // Into a pipe, not /dev/null: grep stops at the first match when its
    // output goes nowhere.
    int out[2];
    if (::pipe(out) != 0) std::exit(1);
    const pid_t child = fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execlp("grep", "grep", "-c", "You have entered", path, static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(out[1]);
    char said[64];
    while (::read(out[0], said, sizeof said) > 0) {
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "grep failed\n");
        std::exit(1);
    }
    return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 512;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    char folder[] = "/tmp/lumivale-bench-log-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return 1;
    const std::string game = std::string(folder) + "/";
    const std::string log = game + "eqlog_Xanthor_bristlebane.txt";
    const char* const path = log.c_str();
    const int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return 1;
    std::time_t t = 1700000000;
    std::uint64_t n = 0;
    {
        std::string chunk;
        std::uint64_t written = 0;
        while (written < (mib << 20)) {
            chunk.clear();
            while (chunk.size() < (4u << 20)) Append(chunk, t, n);
            if (::write(fd, chunk.data(), chunk.size()) != ssize_t(chunk.size())) return 1;
            written += chunk.size();
        }
    }
    const off_t whole = ::lseek(fd, 0, SEEK_END);
    std::printf("log: %.0f MiB, %llu lines\n", double(whole) / (1 << 20), static_cast<unsigned long long>(n));

    // Both in the page cache: one run of each first, not counted.
    GrepOnce(path);
    std::vector<double> grep, ours;
    platform::LogIndex kept;
    for (int i = 0; i <= runs; ++i) {
        const double g = GrepOnce(path);
        const auto start = Clock::now();
        platform::LogIndex index;
        const int in = ::open(path, O_RDONLY | O_CLOEXEC);
        index.ReadFrom(in);
        ::close(in);
        const double o = Seconds(start);
        if (i == 0) continue;
        grep.push_back(g);
        ours.push_back(o);
        if (i == runs) kept = std::move(index);
    }
    const double g = Median(grep), o = Median(ours);
    std::printf("grep -c:      %8.1f ms\n", g * 1e3);
    std::printf("log reading:  %8.1f ms  (%.2fx grep; %zu zones, %zu stretches, %zu names)\n", o * 1e3, o / g,
                kept.Zones().size(), kept.Stretches().size(), kept.Names().size());
    std::printf("index:        %8.1f KiB  (%.4f%% of the log; %.1f bytes a MiB)\n", double(kept.Footprint()) / 1024,
                100.0 * double(kept.Footprint()) / double(whole), double(kept.Footprint()) / double(whole >> 20));

    // A minute of play appended, read on from where the reading ended.
    std::vector<double> appended;
    std::uint64_t bytes = 0;
    for (int i = 0; i < runs; ++i) {
        std::string minute;
        for (int k = 0; k < 40; ++k) Append(minute, t, n);
        if (::write(fd, minute.data(), minute.size()) != ssize_t(minute.size())) return 1;
        bytes = minute.size();
        const auto start = Clock::now();
        const int in = ::open(path, O_RDONLY | O_CLOEXEC);
        kept.ReadFrom(in);
        ::close(in);
        appended.push_back(Seconds(start));
    }
    const double a = Median(appended);
    std::printf("an append:    %8.1f us for %llu bytes  (%.6fx reading the whole log; %.2fx its cost a byte)\n", a * 1e6,
                static_cast<unsigned long long>(bytes), a / o, (a / double(bytes)) / (o / double(whole)));

    game::GameLogs logs;
    logs.Refresh(game);
    std::vector<double> refreshed, unchanged;
    for (int i = 0; i < runs; ++i) {
        std::string minute;
        for (int k = 0; k < 40; ++k) Append(minute, t, n);
        if (::write(fd, minute.data(), minute.size()) != ssize_t(minute.size())) return 1;
        auto start = Clock::now();
        logs.Refresh(game);
        refreshed.push_back(Seconds(start));
        start = Clock::now();
        logs.Refresh(game);
        unchanged.push_back(Seconds(start));
    }
    const double r = Median(refreshed), u = Median(unchanged);
    std::printf("the window's: %8.1f us a reading after an append, %.1f us with nothing new  (%.5fx and %.5fx the whole log)\n",
                r * 1e6, u * 1e6, r / o, u / o);

    // A start that finds the log's record in the cache reads only that.
    const std::string cache = game + "cache/gamelogs";
    {
        game::GameLogs keeping;
        keeping.SetCacheFolder(cache);
        keeping.Refresh(game);
    }
    std::vector<double> started;
    std::uint64_t read = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        game::GameLogs fresh;
        fresh.SetCacheFolder(cache);
        fresh.Refresh(game);
        started.push_back(Seconds(start));
        read = fresh.BytesRead();
    }
    const double s = Median(started);
    std::printf("a start:      %8.1f us with the log's record in the cache, %llu bytes of the log read  (%.4fx the whole log)\n",
                s * 1e6, static_cast<unsigned long long>(read), s / o);
    ::close(fd);
    ::unlink(path);
    for (const char* name : {"cache/gamelogs", "cache"}) {
        const std::string sub = game + name;
        if (DIR* dir = ::opendir(sub.c_str())) {
            while (const dirent* entry = ::readdir(dir))
                if (entry->d_name[0] != '.') ::unlink((sub + "/" + entry->d_name).c_str());
            ::closedir(dir);
        }
        ::rmdir(sub.c_str());
    }
    ::rmdir(folder);
    return 0;
}
