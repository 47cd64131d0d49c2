#pragma once
// The game's own logs, as far as they say where and who a screenshot was
// taken: with logging on (/log on), the game appends all a character sees to
// Logs/eqlog_<Character>_<server>.txt in its folder (older clients: beside
// EverQuest.exe). Each log is read for its zones and times (LogScan), on from
// where its last reading ended; one that shrank or whose file was replaced
// (another inode, other first bytes) is read again from its start. Nothing is
// written anywhere near the game.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/system/LogScan.h"

namespace game {

// A game keeps one log a character and server; a folder of more is read for these many.
inline constexpr std::size_t kMostLogs = 64;
// What is known of a log is kept between runs once this much more of it was read.
inline constexpr std::uint64_t kKeepEvery = std::uint64_t(1) << 20;
// The cache holds at most these many logs' records (the oldest go), each at most so large.
inline constexpr std::size_t kMostKept = 2 * kMostLogs;
inline constexpr std::size_t kMostKeptBytes = std::size_t(64) << 20;
// Past a log's last line the character may still be standing there, saying
// nothing: a screenshot that soon after is still taken where that log says.
inline constexpr std::int64_t kQuietAfterLastLine = 30 * 60;

// Character and server from a log's name, "eqlog_<Character>_<server>.txt"
// (without regard to case); false for any other name.
bool ParseLogName(std::string_view name, std::string& character, std::string& server);

// The logs of the game folder (ending in '/', its bytes), Logs/ first, then
// those beside the game: regular files named as the game names them, at most
// kMostLogs, each at most once.
std::vector<std::string> FindGameLogs(const std::string& gameFolder);

// Where and who, for a time.
struct LogPlace {
    std::string zone;  // empty: the log names no zone before that time
    std::string character;
    std::string server;
};

// "<Zone> · <Character> (<server>)" for the eye: the zone's bytes as UTF-8
// (the log's reader keeps no other), the name's as a shown file name is.
QString PlaceLine(const LogPlace& place);

// A session of play: a character's lines no more than kQuietAfterLastLine
// apart, and the zones entered in it in their order (the one it began in first).
struct LogSession {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::string character;
    std::string server;
    std::vector<std::string> zones;  // at most kMostSessionZones, each change once
};
inline constexpr std::size_t kMostSessionZones = 12;

// "Saturday, 14 November 2026, 20:00–21:30 · Xanthor (bristlebane) · Greater
// Faydark → The Plane of Hate", in the locale's words.
QString SessionLine(const LogSession& session);

// What is known of the logs at one moment; never changed once made, so the
// window reads it while the next one is made.
struct LogSnapshot {
    struct Log {
        std::string path;
        std::string character;
        std::string server;
        std::shared_ptr<const platform::LogIndex> index;
    };
    std::vector<Log> logs;
    // The log that covers time (from its first line to its last, and a
    // quiet while after it), and of two or more the one whose nearest line
    // before time is nearest; of those equally near, the one that entered
    // its zone last. Nothing when no log covers it.
    std::optional<LogPlace> At(std::int64_t time) const;
    // The session of play of the log At chooses, around time; none in the
    // gap between two sessions more than kQuietAfterLastLine after the first.
    std::optional<LogSession> SessionAt(std::int64_t time) const;

private:
    const Log* Covering(std::int64_t time) const;
};

// The logs of one game folder as they are read. Single-threaded: the
// watcher keeps one on its own thread.
class GameLogs {
public:
    // Finds the logs of gameFolder (bytes, ending in '/'), and reads each on
    // from where it was; a log gone is forgotten. Another folder starts anew.
    void Refresh(const std::string& gameFolder);
    // While set, a reading stops at the next megabyte of a log (the program is closing).
    void SetAbandon(const std::atomic<bool>* abandon) { abandon_ = abandon; }
    // What is known now; a log unchanged since the last one shares its index,
    // and with no log changed it is the very snapshot before.
    std::shared_ptr<const LogSnapshot> Snapshot() const { return snapshot_; }
    // How many times a log was read again from its start (for tests).
    int Rereads() const { return rereads_; }
    // Keeps what is known of each log between runs in folder, one record a
    // log, when its parent and it are the user's own (made 0700 when
    // missing); a record that does not match its log (another file, other
    // bytes where its reading ended) is not used and is made anew. Empty: nowhere.
    void SetCacheFolder(const std::string& folder);
    // The bytes of logs read so far (for tests and the benchmark).
    std::uint64_t BytesRead() const { return bytesRead_; }

private:
    struct Kept {
        std::string path;
        dev_t device = 0;
        ino_t inode = 0;
        std::string head;  // its first bytes, to know it when its inode is reused
        platform::LogIndex index;
        std::shared_ptr<const platform::LogIndex> shared;
        std::uint64_t keptAt = 0;  // how far the cache's record of it goes
        bool stale = false;        // its record matched it no more: to be made anew
    };
    // False when the log cannot be read now (gone, not a regular file,
    // refused): it is left out until it can.
    bool Read(Kept& log);
    // What the cache's record is known by: the log's path, file and the
    // bytes at its start and before offset.
    static std::string Stamp(const Kept& log, int fd, std::uint64_t offset);
    std::string RecordOf(const std::string& path) const;
    void TakeKept(Kept& log, int fd, std::uint64_t size);
    void Keep(Kept& log, int fd);

    std::string folder_;
    std::vector<Kept> logs_;
    std::shared_ptr<const LogSnapshot> snapshot_ = std::make_shared<LogSnapshot>();
    int rereads_ = 0;
    std::uint64_t bytesRead_ = 0;
    std::string cache_;  // empty: none usable
    const std::atomic<bool>* abandon_ = nullptr;
};

}  // namespace game
