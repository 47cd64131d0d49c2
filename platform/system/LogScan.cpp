/*
 * Builds an index of a game log in one forward pass and answers questions of time from it.
 * ReadFrom takes bytes from a file and Take from memory; both cut them with EachLine and pass the
 * lines to Line, which dates them, extends the stretches through Keep and records zones entered.
 * Lines enter only in time order, so both lists stay sorted, as the binary searches at the end
 * need. offset_ stops before an unfinished line, so a later reading can go on from there, also
 * after Saved and Restore.
 */
#include "LogScan.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::string_view kEntered = "You have entered ";
// Said by the game in the same words, and no zone: levitation and PvP areas.
constexpr std::string_view kNotZones[] = {"an area ", "an Arena"};
// Must stay larger than kLongestLine: ReadFrom keeps up to that many bytes of an unfinished line
// at the front of a buffer of this size and reads into what is left.
constexpr std::size_t kReadSize = std::size_t(1) << 20;

constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Two digits at s, or a space and a digit when padded is allowed; -1 otherwise.
int TwoDigits(const char* s, bool padded = false) {
    // Two bytes must be readable at s. With padded, " 5" gives 5; without it, -1.
    if (!Digit(s[1])) return -1;
    if (padded && s[0] == ' ') return s[1] - '0';
    return Digit(s[0]) ? (s[0] - '0') * 10 + (s[1] - '0') : -1;
}

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month counts from 0 as in std::tm and must lie in 0 to 11, since it indexes the table. DaysIn(1,
// 2000) is 29 and DaysIn(1, 2100) is 28.
int DaysIn(int month, int year) {
    static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 1 && LeapYear(year) ? 29 : kDaysIn[month];
}

// The seconds stay zero: ParseLogStamp adds them to mktime's result and compares the way back only
// down to the minute.
std::tm LocalMinute(int year, int mon, int day, int hour, int minute, int dst) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = mon;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = dst;
    return t;
}

// Decodes each sequence, since lead and follow bytes in the right places are not enough. E2 82 AC
// gives 0x2, then 0x82, then 0x20AC, which is at least 0x800 and so needs its three bytes.
bool ValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned char c = *p;
        int follow = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // C0 and C1 could only begin overlong forms, and F5 and above lie past 0x10FFFF, so none
        // of them is taken as a lead byte, nor is a stray follow byte.
        if (c >= 0xC2 && c <= 0xDF) follow = 1, code = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) follow = 2, code = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) follow = 3, code = c & 0x07;
        else return false;
        // The lead byte counts too: with exactly follow bytes left, p[follow] would lie past the
        // end.
        if (end - p <= follow) return false;
        for (int i = 1; i <= follow; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            code = code << 6 | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and past the last code point.
        if ((follow == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (follow == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        p += follow + 1;
    }
    return true;
}

}  // namespace

bool ParseLogStamp(std::string_view s, std::int64_t after, std::int64_t& time) {
    // The length and the fixed marks are checked first, so each later look at the stamp stays
    // within its 26 bytes.
    if (s.size() < 26 || s[0] != '[' || s[4] != ' ' || s[8] != ' ' || s[11] != ' ' || s[14] != ':' || s[17] != ':' ||
        s[20] != ' ' || s[25] != ']')
        return false;
    if (std::find(kDays.begin(), kDays.end(), s.substr(1, 3)) == kDays.end()) return false;
    const auto month = std::find(kMonths.begin(), kMonths.end(), s.substr(5, 3));
    if (month == kMonths.end()) return false;
    const int mon = int(month - kMonths.begin());
    const int day = TwoDigits(s.data() + 9, true);
    const int hour = TwoDigits(s.data() + 12);
    const int minute = TwoDigits(s.data() + 15);
    const int second = TwoDigits(s.data() + 18);
    const int high = TwoDigits(s.data() + 21), low = TwoDigits(s.data() + 23);
    // TwoDigits answers -1 for a bad pair. high and low are tested apart because 20 and -1 would
    // otherwise combine into the year 1999.
    if (day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || high < 0 || low < 0)
        return false;
    const int year = high * 100 + low;
    if (year < 1970 || day > DaysIn(mon, year)) return false;

    // Both readings of the local time, standard and daylight saving: the one
    // that comes out as the same local time is real, and in the hour a change
    // repeats both are.
    std::int64_t readings[2];
    int count = 0;
    for (int dst : {0, 1}) {
        // mktime may rewrite what it is given, so want is kept apart to compare with. Asked for
        // daylight saving time on a winter day, it settles on another hour; localtime_r then shows
        // that hour and the reading is dropped.
        const std::tm want = LocalMinute(year, mon, day, hour, minute, dst);
        std::tm asked = want;
        const std::time_t at = std::mktime(&asked);
        if (at == std::time_t(-1)) continue;
        std::tm back{};
        if (localtime_r(&at, &back) == nullptr) continue;
        if (back.tm_year != want.tm_year || back.tm_mon != mon || back.tm_mday != day || back.tm_hour != hour ||
            back.tm_min != minute)
            continue;
        const std::int64_t reading = std::int64_t(at) + second;
        if (count == 0 || readings[0] != reading) readings[count++] = reading;
    }
    if (count == 0) {
        // An hour the change to daylight saving skips: no machine wrote it,
        // but the system's own reading of it keeps the line.
        std::tm asked = LocalMinute(year, mon, day, hour, minute, -1);
        const std::time_t at = std::mktime(&asked);
        if (at == std::time_t(-1)) return false;
        readings[count++] = std::int64_t(at) + second;
    }
    // Standard time is tried first, yet in a repeated hour it is the later one: where clocks go
    // back an hour, 01:30 standard time comes 3600 seconds after 01:30 daylight saving time.
    if (count == 2 && readings[1] < readings[0]) std::swap(readings[0], readings[1]);
    // The earliest that is not before the line before, else the latest.
    time = readings[count - 1];
    // With readings 1000 and 4600, an after of 900 gives 1000 and an after of 2000 gives 4600. For
    // an after of 5000 the time stays 4600, and Line then passes the line over as out of order.
    for (int i = 0; i < count; ++i)
        if (readings[i] >= after) {
            time = readings[i];
            break;
        }
    return true;
}

std::string_view EnteredZone(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    // The two bytes beyond the prefix are a name of at least one byte and the final ".", so front
    // and back below have a byte to look at.
    if (text.size() < kEntered.size() + 2 || text.compare(0, kEntered.size(), kEntered) != 0 || text.back() != '.')
        return {};
    const std::string_view zone = text.substr(kEntered.size(), text.size() - kEntered.size() - 1);
    if (zone.size() > kLongestZone) return {};
    for (std::string_view other : kNotZones)
        if (zone.compare(0, other.size(), other) == 0) return {};
    for (char c : zone)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
    if (zone.front() == ' ' || zone.back() == ' ' || !ValidUtf8(zone)) return {};
    return zone;
}

// Line calls this only with times not before the last one, so the stretches stay in order. When a
// stretch ends at 1000, a line at 1060 extends it and one at 1061 begins another.
void LogIndex::Keep(std::int64_t time) {
    lastTime_ = time;
    if (!stretches_.empty() && time - stretches_.back().last <= kStretchGap) {
        stretches_.back().last = time;
        return;
    }
    // Past the bound, the last stretch takes in the gap: coarser, never larger.
    if (stretches_.size() >= kMostEntries) {
        stretches_.back().last = time;
        return;
    }
    stretches_.push_back({time, time});
}

// Gives the index of zone in names_, adding it when new. Names are only added at the end, so the
// indexes already in zones_ stay good. UINT32_MAX means the list is full; a name already in it is
// still found.
std::uint32_t LogIndex::NameOf(std::string_view zone) {
    // Most zone lines name one of a few hundred zones, the last one most often.
    if (!zones_.empty() && names_[zones_.back().name] == zone) return zones_.back().name;
    for (std::size_t i = names_.size(); i-- > 0;)
        if (names_[i] == zone) return std::uint32_t(i);
    if (names_.size() >= kMostZoneNames) return UINT32_MAX;
    names_.emplace_back(zone);
    return std::uint32_t(names_.size() - 1);
}

void LogIndex::Line(std::string_view line) {
    const char* s = line.data();
    // A bare stamp of 26 bytes is enough: such a line has no text but still counts and extends a
    // stretch.
    if (line.size() < kStampLength - 1 || s[0] != '[' || s[25] != ']') {
        ++skipped_;
        return;
    }
    std::int64_t time = 0;
    bool known = false;
    // The stamps of one hour differ only in their minutes and seconds: the
    // hour's start is looked up once, the rest is arithmetic.
    if (hourKnown_ && std::memcmp(s, hourKey_, 14) == 0 && std::memcmp(s + 21, hourKey_ + 14, 4) == 0 && s[14] == ':' &&
        s[17] == ':') {
        // With an hour starting at 7200, a stamp of minute 14 and second 05 gives 7200 + 840 + 5 =
        // 8045. Digits out of range leave known false, and ParseLogStamp then refuses the line.
        const int minute = TwoDigits(s + 15), second = TwoDigits(s + 18);
        if (minute >= 0 && minute < 60 && second >= 0 && second < 60) {
            time = hourStart_ + minute * 60 + second;
            // Earlier than the line before: perhaps the hour that the end of
            // daylight saving time repeats, read again below.
            known = time >= lastTime_;
        }
    }
    if (!known) {
        // After 01:59:50 in daylight saving time, a 01:00:10 comes out too early from the
        // remembered hour. lastTime_ makes the parse choose the later reading, and hourStart_
        // moves with it, so the rest of the repeated hour is arithmetic again.
        if (!ParseLogStamp(line, lastTime_, time)) {
            ++skipped_;
            return;
        }
        // The key is bytes 0 to 13, the weekday through the hour, and bytes 21 to 24, the year.
        // The comparison above must use the same two pieces.
        std::memcpy(hourKey_, s, 14);
        std::memcpy(hourKey_ + 14, s + 21, 4);
        hourKnown_ = true;
        hourStart_ = time - TwoDigits(s + 15) * 60 - TwoDigits(s + 18);
    }
    if (time < lastTime_) {
        ++skipped_;  // the clock went back: the line is out of order
        return;
    }
    ++lines_;
    Keep(time);
    // The length test makes line[kStampLength], the first byte of the text, readable; the 'Y' test
    // spares other lines the call to EnteredZone.
    if (line.size() <= kStampLength || line[26] != ' ' || line[kStampLength] != 'Y') return;
    const std::string_view zone = EnteredZone(line.substr(kStampLength));
    if (zone.empty()) return;
    const std::uint32_t name = NameOf(zone);
    // The line's time is already kept, so it counts in both lines_ and skipped_; only the zone
    // entry is dropped.
    if (name == UINT32_MAX || zones_.size() >= kMostEntries) {
        ++skipped_;
        return;
    }
    zones_.push_back({time, name});
}

namespace {

// The complete lines of data go to line; returns how many bytes they took.
// skipping: data begins inside a line too long to look at.
template <typename Line>
std::size_t EachLine(const char* data, std::size_t size, bool& skipping, std::uint64_t& skipped, Line&& line) {
    const char* p = data;
    const char* const end = data + size;
    // The long line is counted here, once, when its end arrives. Until then all of data is
    // reported as taken.
    if (skipping) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
        if (nl == nullptr) return size;
        skipping = false;
        ++skipped;
        p = nl + 1;
    }
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
        if (nl == nullptr) break;
        if (std::size_t(nl - p) > kLongestLine)
            ++skipped;
        else
            line(std::string_view(p, std::size_t(nl - p)));
        p = nl + 1;
    }
    // A line longer than any looked at is passed over even before its end.
    if (std::size_t(end - p) > kLongestLine) {
        // Reporting everything as taken bounds what the callers hold over: an unfinished line of
        // at most kLongestLine bytes.
        skipping = true;
        return size;
    }
    return std::size_t(p - data);
}

}  // namespace

void LogIndex::Take(std::string_view data) {
    const auto line = [this](std::string_view l) { Line(l); };
    if (!carry_.empty()) {
        // Complete the carried line first, from as much of data as it needs.
        const char* nl = static_cast<const char*>(std::memchr(data.data(), '\n', data.size()));
        // Taking no more than the first line end keeps the copying into carry_ to one line; the
        // lines after it are read from data directly.
        const std::size_t part = nl == nullptr ? data.size() : std::size_t(nl - data.data()) + 1;
        carry_.append(data.data(), part);
        data.remove_prefix(part);
        const std::size_t used = EachLine(carry_.data(), carry_.size(), skipping_, skipped_, line);
        // offset_ has not yet counted the carried bytes, so used brings them in together with the
        // rest of their line.
        offset_ += used;
        carry_.erase(0, used);
        if (skipping_) carry_.clear();
        // Still unfinished means that data held no line end and is already used up.
        if (!carry_.empty()) return;
    }
    const std::size_t used = EachLine(data.data(), data.size(), skipping_, skipped_, line);
    // Counts all of data, then takes the unfinished tail back: of 100 bytes with 30 after the last
    // line end, offset_ moves by 70.
    offset_ += data.size();
    carry_.assign(data.data() + used, data.size() - used);
    offset_ -= carry_.size();
}

bool LogIndex::ReadFrom(int fd, const std::atomic<bool>* abandon) {
    // offset_ stands before the carried bytes, so the file gives them again; left in carry_, they
    // would be put before the data of a later Take.
    carry_.clear();
    const std::unique_ptr<char[]> buffer(new char[kReadSize]);
    const auto line = [this](std::string_view l) { Line(l); };
    std::size_t held = 0;  // the start of a line, from the read before
    for (;;) {
        if (abandon != nullptr && abandon->load(std::memory_order_relaxed)) return true;
        // held is at most kLongestLine, so the length asked for is above zero and a got of 0 means
        // the end of the file. pread leaves the descriptor's own position alone.
        const ssize_t got = ::pread(fd, buffer.get() + held, kReadSize - held, off_t(offset_ + held));
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;  // a line without its end waits for it
        const std::size_t size = held + std::size_t(got);
        const std::size_t used = EachLine(buffer.get(), size, skipping_, skipped_, line);
        offset_ += used;
        held = size - used;
        // The next read lands right behind the unfinished line. The two ranges may overlap, which
        // memcpy does not allow.
        if (held > 0) std::memmove(buffer.get(), buffer.get() + used, held);
    }
}

// Counts the vectors' capacity, not their size, because they hold on to the room they grew into.
std::size_t LogIndex::Footprint() const {
    std::size_t bytes = zones_.capacity() * sizeof(LogZone) + stretches_.capacity() * sizeof(LogStretch) + sizeof(*this);
    for (const std::string& name : names_) bytes += sizeof(std::string) + name.capacity();
    return bytes;
}

namespace {

constexpr std::uint32_t kSavedMagic = 0x4C564C58;  // "LVLX"
constexpr std::uint32_t kSavedVersion = 1;

// The type passed in fixes how many bytes are written, in the machine's own byte order. Restore
// must read the same types in the same order, so a change to either needs another kSavedVersion.
template <typename T>
void Put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads what Put wrote, in order; once anything is missing every read fails.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    template <typename T>
    bool Get(T& value) {
        if (in_.size() < sizeof value) return false;
        // Copied rather than cast: the fields are packed, so a value may begin at an address its
        // type could not be read from.
        std::memcpy(&value, in_.data(), sizeof value);
        in_.remove_prefix(sizeof value);
        return true;
    }
    bool Bytes(std::size_t size, std::string_view& bytes) {
        if (in_.size() < size) return false;
        bytes = in_.substr(0, size);
        in_.remove_prefix(size);
        return true;
    }
    bool AtEnd() const { return in_.empty(); }

private:
    std::string_view in_;
};

}  // namespace

// carry_ is left out: offset_ ends before it, so the next reading fetches those bytes again.
// Entries go out field by field, a zone entry as 8 + 4 = 12 bytes, so no padding gets in.
std::string LogIndex::Saved(std::string_view stamp) const {
    std::string out;
    out.reserve(64 + stamp.size() + zones_.size() * 12 + stretches_.size() * 16 + names_.size() * 24);
    Put(out, kSavedMagic);
    Put(out, kSavedVersion);
    Put(out, std::uint32_t(stamp.size()));
    out += stamp;
    Put(out, offset_);
    Put(out, std::uint8_t(skipping_));
    Put(out, std::uint8_t(hourKnown_));
    out.append(hourKey_, sizeof hourKey_);
    Put(out, hourStart_);
    Put(out, lastTime_);
    Put(out, lines_);
    Put(out, skipped_);
    Put(out, std::uint32_t(names_.size()));
    for (const std::string& name : names_) {
        Put(out, std::uint16_t(name.size()));
        out += name;
    }
    Put(out, std::uint32_t(zones_.size()));
    for (const LogZone& z : zones_) {
        Put(out, z.time);
        Put(out, z.name);
    }
    Put(out, std::uint32_t(stretches_.size()));
    for (const LogStretch& s : stretches_) {
        Put(out, s.first);
        Put(out, s.last);
    }
    return out;
}

bool LogIndex::Restore(std::string_view saved, std::string& stamp) {
    Reader in(saved);
    // Filled and checked apart from this index, so each early return leaves the index untouched.
    // Its carry_ is empty, as reading on from offset_ needs.
    LogIndex got;
    std::uint32_t magic = 0, version = 0, count = 0;
    std::uint8_t skipping = 0, hourKnown = 0;
    std::string_view key, said;
    if (!in.Get(magic) || magic != kSavedMagic || !in.Get(version) || version != kSavedVersion || !in.Get(count) ||
        !in.Bytes(count, said) || !in.Get(got.offset_) ||
        !in.Get(skipping) || !in.Get(hourKnown) || !in.Bytes(sizeof hourKey_, key) || !in.Get(got.hourStart_) ||
        !in.Get(got.lastTime_) || !in.Get(got.lines_) || !in.Get(got.skipped_))
        return false;
    got.skipping_ = skipping != 0;
    got.hourKnown_ = hourKnown != 0;
    std::memcpy(got.hourKey_, key.data(), sizeof hourKey_);
    if (!in.Get(count) || count > kMostZoneNames) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t size = 0;
        std::string_view name;
        // The name is put back into its sentence and through EnteredZone, which holds it to the
        // rules for a log line. The temporary strings live until the condition ends, so the view
        // can be compared here but not kept.
        if (!in.Get(size) || size > kLongestZone || !in.Bytes(size, name) || EnteredZone(std::string(kEntered) + std::string(name) + ".") != name)
            return false;
        got.names_.emplace_back(name);
    }
    // Tested before resize, so a damaged count cannot ask for memory beyond kMostEntries entries.
    if (!in.Get(count) || count > kMostEntries) return false;
    got.zones_.resize(count);
    for (LogZone& z : got.zones_) {
        if (!in.Get(z.time) || !in.Get(z.name) || z.name >= got.names_.size()) return false;
        // Two entries in the same second are allowed; one that goes back would break the binary
        // search in ZoneEntryAt.
        if (&z != got.zones_.data() && z.time < (&z - 1)->time) return false;
    }
    if (!in.Get(count) || count > kMostEntries) return false;
    got.stretches_.resize(count);
    for (LogStretch& s : got.stretches_) {
        if (!in.Get(s.first) || !in.Get(s.last) || s.last < s.first) return false;
        if (&s != got.stretches_.data() && s.first <= (&s - 1)->last) return false;
    }
    // Line sets lastTime_ and the end of the last stretch together through Keep, so a difference
    // shows bytes that Saved did not write.
    if (!in.AtEnd() || (!got.stretches_.empty() && got.lastTime_ != got.stretches_.back().last)) return false;
    *this = std::move(got);
    stamp.assign(said);
    return true;
}

// Finds the first entry later than time and steps back one. With entries at 100, 200, 200 and 300,
// a time of 200 gives the second of the two at 200, and 99 gives nullptr.
const LogZone* LogIndex::ZoneEntryAt(std::int64_t time) const {
    const auto after = std::upper_bound(zones_.begin(), zones_.end(), time,
                                        [](std::int64_t t, const LogZone& z) { return t < z.time; });
    return after == zones_.begin() ? nullptr : &*std::prev(after);
}

// The pointer reaches into names_, so taking in more of the log or restoring can leave it
// dangling.
const std::string* LogIndex::ZoneAt(std::int64_t time) const {
    const LogZone* entered = ZoneEntryAt(time);
    return entered == nullptr ? nullptr : &names_[entered->name];
}

LogStretch LogIndex::SpanAround(std::int64_t time, std::int64_t gap) const {
    const auto after = std::upper_bound(stretches_.begin(), stretches_.end(), time,
                                        [](std::int64_t t, const LogStretch& s) { return t < s.first; });
    if (after == stretches_.begin()) return {0, -1};
    // Starts from the last stretch that begins at or before time, even if it ended long before,
    // and widens both ways. With stretches 0 to 100 and 400 to 500, a gap of 300 joins them into 0
    // to 500 and a gap of 299 does not.
    auto first = std::prev(after), last = first;
    while (first != stretches_.begin() && first->first - std::prev(first)->last <= gap) --first;
    while (std::next(last) != stretches_.end() && std::next(last)->first - last->last <= gap) ++last;
    return {first->first, last->last};
}

std::int64_t LogIndex::DistanceBefore(std::int64_t time) const {
    const auto after = std::upper_bound(stretches_.begin(), stretches_.end(), time,
                                        [](std::int64_t t, const LogStretch& s) { return t < s.first; });
    if (after == stretches_.begin()) return -1;
    const LogStretch& in = *std::prev(after);
    // For a stretch of 400 to 500, a time of 450 gives 0 and 530 gives 30.
    return time <= in.last ? 0 : time - in.last;
}

}  // namespace platform
