#pragma once
// What a game log says of where and when, read from its bytes: the zones the
// character entered ("You have entered Greater Faydark.") and when its lines
// were written, nothing else. A log of years holds gigabytes; what is kept of
// it is a few bytes a zone and a few a stretch of play. Reading goes on from
// where the last reading ended, so lines the game appends cost what they add.
//
// The lines come from outside: a line longer than kLongestLine (a megabyte of
// junk, a binary file named like a log), one whose time does not parse, one
// whose time is before the line before it, and a zone whose name holds control
// bytes or is not UTF-8 are passed over. A last line without its line end is
// not read until it has one.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// "[Sat Nov 14 20:00:05 2026] ", then the text.
inline constexpr std::size_t kStampLength = 27;
// The longest line looked at; the game's own are far shorter.
inline constexpr std::size_t kLongestLine = 4096;
// The longest zone name kept.
inline constexpr std::size_t kLongestZone = 96;
// Lines further apart than this end a stretch of play.
inline constexpr std::int64_t kStretchGap = 60;
// Bounds on what one log may make us keep, whatever it holds.
inline constexpr std::size_t kMostZoneNames = 4096;
inline constexpr std::size_t kMostEntries = 1 << 20;

struct LogZone {
    std::int64_t time = 0;   // seconds since the epoch
    std::uint32_t name = 0;  // into LogIndex::Names()
};

// Lines no more than kStretchGap apart, first to last.
struct LogStretch {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

// The local time of a line's stamp, as seconds since the epoch; the stamp
// is the first 26 bytes of the line. after is the time of the line before
// (or INT64_MIN): of the two readings of an hour that a change of daylight
// saving time repeats, the one that keeps the lines in order. False when the
// stamp is not a date.
bool ParseLogStamp(std::string_view stamp, std::int64_t after, std::int64_t& time);

class LogIndex {
public:
    // Reads the rest of the open file from Offset() to its end, in bounded
    // memory. False when reading failed (what was read so far stays). With
    // abandon set, it stops at the next read of the file, what was read kept.
    bool ReadFrom(int fd, const std::atomic<bool>* abandon = nullptr);
    // The same for bytes in memory, as though they followed what was read:
    // a line cut at the end of data waits for the next call.
    void Take(std::string_view data);

    // How far the file has been read: every line before it is in.
    std::uint64_t Offset() const { return offset_; }
    const std::vector<LogZone>& Zones() const { return zones_; }
    const std::vector<LogStretch>& Stretches() const { return stretches_; }
    const std::vector<std::string>& Names() const { return names_; }
    bool Empty() const { return stretches_.empty(); }
    std::int64_t FirstTime() const { return stretches_.empty() ? 0 : stretches_.front().first; }
    std::int64_t LastTime() const { return stretches_.empty() ? 0 : stretches_.back().last; }
    // The lines read and those passed over (for the benchmark and the tests).
    std::uint64_t Lines() const { return lines_; }
    std::uint64_t Skipped() const { return skipped_; }
    // The bytes it holds, roughly.
    std::size_t Footprint() const;

    // What was read, as bytes to keep between runs, with stamp (what the
    // keeper knows the file by), and read back with its stamp: false, and
    // the index left as it was, for bytes that are not one this kept (cut
    // short, of another version, over its bounds, out of order).
    std::string Saved(std::string_view stamp) const;
    bool Restore(std::string_view saved, std::string& stamp);

    // The zone entered last at or before time; nullptr when none was.
    const std::string* ZoneAt(std::int64_t time) const;
    const LogZone* ZoneEntryAt(std::int64_t time) const;
    // The stretches around time no more than gap apart, first line to last:
    // a session of play. {0, -1} when time is before the first line.
    LogStretch SpanAround(std::int64_t time, std::int64_t gap) const;
    // How long before time the log's nearest line is (0 within a stretch,
    // where lines are at most kStretchGap apart); -1 when none is before it.
    std::int64_t DistanceBefore(std::int64_t time) const;

private:
    void Line(std::string_view line);
    void Keep(std::int64_t time);
    std::uint32_t NameOf(std::string_view zone);

    std::uint64_t offset_ = 0;
    std::string carry_;        // the start of a line the data ended in
    bool skipping_ = false;    // inside a line too long to look at
    // The hour of the line before, as its stamp writes it, and where it begins.
    char hourKey_[20] = {};
    bool hourKnown_ = false;
    std::int64_t hourStart_ = 0;
    std::int64_t lastTime_ = INT64_MIN;
    std::vector<LogZone> zones_;
    std::vector<LogStretch> stretches_;
    std::vector<std::string> names_;
    std::uint64_t lines_ = 0;
    std::uint64_t skipped_ = 0;
};

// The zone name of a line's text, when it says a zone was entered: the text
// between "You have entered " and the final ".", without a line's CR. Empty
// otherwise, and for the game's other messages that begin the same way.
std::string_view EnteredZone(std::string_view text);

}  // namespace platform
