// What a game log's bytes say: the zones entered and when its lines were
// written, with every kind of broken or hostile line passed over and the
// lines around it still read; the hour a change of daylight saving time
// repeats; a last line still being written; and reading on from where the
// last reading ended.
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "platform/system/LogScan.h"
#include "tools/bmpwriter/LogLines.h"

namespace {

using platform::LogIndex;

// Local times in a zone with daylight saving time, given back after the test.
class LocalZone {
public:
    explicit LocalZone(const char* zone) {
        if (const char* was = std::getenv("TZ")) saved_ = was, had_ = true;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalZone() {
        if (had_) ::setenv("TZ", saved_.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    std::string saved_;
    bool had_ = false;
};

// New York's rules, written out so the test needs no time zone database.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";

std::int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
    return std::int64_t(bmpwriter::UtcTime(year, month, day, hour, minute, second));
}

std::vector<std::string> ZoneNames(const LogIndex& index) {
    std::vector<std::string> names;
    for (const platform::LogZone& z : index.Zones()) names.push_back(index.Names()[z.name]);
    return names;
}

class FileLog {
public:
    FileLog() : path_((dir_.path() + "/eqlog_Xanthor_bristlebane.txt").toStdString()) {}
    void Append(const std::string& bytes) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(fd);
    }
    const std::string& Path() const { return path_; }
    void Read(LogIndex& index) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(index.ReadFrom(fd));
        ::close(fd);
    }

private:
    QTemporaryDir dir_;
    std::string path_;
};

constexpr const char* kBefore = "[Sat Nov 14 20:00:05 2026] You have entered Greater Faydark.\r\n";
constexpr const char* kAfter = "[Sat Nov 14 20:10:00 2026] You have entered Lower Guk.\r\n";

struct Hostile {
    const char* name;
    std::string between;
    // A line of the game's with its time, that names no zone: it counts as a line.
    bool aLine = false;
};

std::vector<Hostile> HostileLines() {
    const std::string stamp = "[Sat Nov 14 20:05:00 2026] ";
    return {
        {"a line of megabytes", std::string(3 << 20, 'x') + "\r\n"},
        {"a zone line of megabytes", stamp + "You have entered " + std::string(2 << 20, 'Z') + ".\r\n"},
        {"NUL bytes in a zone's name", stamp + std::string("You have entered Nek\0tulos.\r\n", 29), true},
        {"NUL bytes in the stamp", std::string("[Sat Nov 14 20:0\0:00 2026] You have entered Nektulos.\r\n", 55)},
        {"NUL bytes alone", std::string(5000, '\0') + "\n"},
        {"a zone's name not UTF-8", stamp + "You have entered Nek\xFF\xFEtulos.\r\n", true},
        {"an overlong UTF-8 form", stamp + "You have entered Nek\xC0\xAFtulos.\r\n", true},
        {"a control character in a zone's name", stamp + "You have entered Nek\x1B[2Jtulos.\r\n", true},
        {"a time that goes backwards", "[Sat Nov 14 19:00:00 2026] You have entered Nektulos.\r\n"},
        {"a day that does not exist", "[Sat Feb 30 20:05:00 2026] You have entered Nektulos.\r\n"},
        {"a month that does not parse", "[Sat Nox 14 20:05:00 2026] You have entered Nektulos.\r\n"},
        {"an hour past the day", "[Sat Nov 14 24:05:00 2026] You have entered Nektulos.\r\n"},
        {"letters for digits", "[Sat Nov 14 2O:05:00 2026] You have entered Nektulos.\r\n"},
        {"a year before the epoch", "[Sat Nov 14 20:05:00 1900] You have entered Nektulos.\r\n"},
        {"no stamp at all", "You have entered Nektulos.\r\n"},
        {"a stamp cut short", "[Sat Nov 14 20:05\r\n"},
        {"the game's levitation message", stamp + "You have entered an area where levitation effects do not function.\r\n", true},
        {"the game's PvP message", stamp + "You have entered an Arena (PvP) area.\r\n", true},
        {"a zone without its full stop", stamp + "You have entered Nektulos\r\n", true},
        {"an empty line", "\r\n"},
    };
}

TEST(LogScan, EachHostileLineIsPassedOverAndTheLinesAroundItStillRead) {
    for (const Hostile& c : HostileLines()) {
        SCOPED_TRACE(c.name);
        const std::string text = kBefore + c.between + kAfter;
        FileLog file;
        file.Append(text);
        LogIndex fromFile;
        file.Read(fromFile);
        EXPECT_EQ(ZoneNames(fromFile), (std::vector<std::string>{"Greater Faydark", "Lower Guk"}));
        EXPECT_EQ(fromFile.Lines(), c.aLine ? 3u : 2u);
        EXPECT_EQ(fromFile.Skipped(), c.aLine ? 0u : 1u);
        EXPECT_EQ(fromFile.Offset(), text.size());
        // Whatever the line, what is kept is the two zones' worth.
        EXPECT_LT(fromFile.Footprint(), 4096u);
        EXPECT_EQ(fromFile.ZoneAt(Utc(2026, 11, 14, 20, 5, 0) + 86400)->c_str(), std::string("Lower Guk"));

        // The same bytes given in pieces of every size read the same.
        for (std::size_t piece : {1u, 7u, 26u, 4097u, 1u << 20}) {
            LogIndex inPieces;
            for (std::size_t at = 0; at < text.size(); at += piece) inPieces.Take(std::string_view(text).substr(at, piece));
            EXPECT_EQ(ZoneNames(inPieces), ZoneNames(fromFile)) << "pieces of " << piece;
            EXPECT_EQ(inPieces.Lines(), fromFile.Lines()) << "pieces of " << piece;
            EXPECT_EQ(inPieces.Offset(), text.size()) << "pieces of " << piece;
        }
    }
}

TEST(LogScan, NamesAreKeptAsBytesAndTimesAsTheMachinesLocalTime) {
    LocalZone zone(kNewYork);
    LogIndex index;
    index.Take("[Sat Nov 14 20:00:05 2026] You have entered Greater Faydark.\r\n"
               "[Sat Nov 14 20:00:09 2026] Xanthor says, 'hail'\r\n"
               "[Sat Nov 14 20:30:00 2026] You have entered Kael Drakkel \xC3\xA9t\xC3\xA9.\r\n");
    ASSERT_EQ(index.Zones().size(), 2u);
    EXPECT_EQ(index.Zones()[0].time, Utc(2026, 11, 15, 1, 0, 5));  // EST is five hours behind
    EXPECT_EQ(index.Names()[index.Zones()[1].name], "Kael Drakkel \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(index.FirstTime(), Utc(2026, 11, 15, 1, 0, 5));
    EXPECT_EQ(index.LastTime(), Utc(2026, 11, 15, 1, 30, 0));
    // Lines further apart than a stretch's gap make two stretches.
    ASSERT_EQ(index.Stretches().size(), 2u);
    EXPECT_EQ(index.DistanceBefore(Utc(2026, 11, 15, 1, 0, 7)), 0);
    EXPECT_EQ(index.DistanceBefore(Utc(2026, 11, 15, 1, 10, 9)), 600);
    EXPECT_EQ(index.DistanceBefore(Utc(2026, 11, 15, 1, 0, 0)), -1);
    EXPECT_EQ(*index.ZoneAt(Utc(2026, 11, 15, 1, 29, 59)), "Greater Faydark");
    EXPECT_EQ(index.ZoneAt(Utc(2026, 11, 15, 1, 0, 4)), nullptr);
}

TEST(LogScan, TheHourDaylightSavingRepeatsTakesTheReadingThatKeepsTheLinesInOrder) {
    LocalZone zone(kNewYork);
    // 1 November 2026, 02:00 EDT: the clocks go back to 01:00 EST.
    LogIndex index;
    index.Take("[Sun Nov 01 00:50:00 2026] You have entered North Freeport.\r\n"
               "[Sun Nov 01 01:30:00 2026] You have entered Greater Faydark.\r\n"
               "[Sun Nov 01 01:59:50 2026] hail\r\n"
               "[Sun Nov 01 01:00:10 2026] You have entered Lower Guk.\r\n"
               "[Sun Nov 01 01:40:00 2026] You have entered The Plane of Hate.\r\n"
               "[Sun Nov 01 02:10:00 2026] You have entered Nektulos.\r\n");
    EXPECT_EQ(index.Skipped(), 0u);
    ASSERT_EQ(index.Zones().size(), 5u);
    EXPECT_EQ(index.Zones()[1].time, Utc(2026, 11, 1, 5, 30, 0));   // 01:30 EDT, the first reading
    EXPECT_EQ(index.Zones()[2].time, Utc(2026, 11, 1, 6, 0, 10));   // 01:00:10 EST, after 01:59:50 EDT
    EXPECT_EQ(index.Zones()[3].time, Utc(2026, 11, 1, 6, 40, 0));   // 01:40 EST
    EXPECT_EQ(index.Zones()[4].time, Utc(2026, 11, 1, 7, 10, 0));
    // In the spring an hour is skipped; the lines on either side of it keep their order.
    LogIndex spring;
    spring.Take("[Sun Mar 08 01:59:00 2026] You have entered North Freeport.\r\n"
                "[Sun Mar 08 03:01:00 2026] You have entered Lower Guk.\r\n");
    ASSERT_EQ(spring.Zones().size(), 2u);
    EXPECT_EQ(spring.Zones()[1].time - spring.Zones()[0].time, 120);
}

TEST(LogScan, AHalfWrittenLastLineIsReadOnceItsEndIsThere) {
    FileLog file;
    file.Append(kBefore);
    file.Append("[Sat Nov 14 20:10:00 2026] You have entered Low");
    LogIndex index;
    file.Read(index);
    EXPECT_EQ(ZoneNames(index), std::vector<std::string>{"Greater Faydark"});
    EXPECT_EQ(index.Offset(), std::string(kBefore).size());
    file.Append("er Guk.\r\n");
    file.Read(index);
    EXPECT_EQ(ZoneNames(index), (std::vector<std::string>{"Greater Faydark", "Lower Guk"}));
    EXPECT_EQ(index.Lines(), 2u);
    // A megabyte line still being written is passed over as it grows, never held.
    file.Append("[Sat Nov 14 20:11:00 2026] You have entered " + std::string(3 << 20, 'Q'));
    file.Read(index);
    EXPECT_LT(index.Footprint(), 4096u);
    file.Append(std::string(2 << 20, 'Q') + ".\r\n" + "[Sat Nov 14 20:12:00 2026] You have entered Nektulos.\n");
    file.Read(index);
    EXPECT_EQ(ZoneNames(index), (std::vector<std::string>{"Greater Faydark", "Lower Guk", "Nektulos"}));
}

TEST(LogScan, AReadingAbandonedStopsAtItsNextReadWithWhatItReadKept) {
    FileLog file;
    std::string text;
    while (text.size() < (3u << 20)) text += kBefore;
    file.Append(text);
    std::atomic<bool> abandon = true;  // the program closing before the reading began
    LogIndex index;
    const int fd = ::open(file.Path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(index.ReadFrom(fd, &abandon));
    EXPECT_EQ(index.Offset(), 0u);
    abandon = false;
    EXPECT_TRUE(index.ReadFrom(fd, &abandon));
    ::close(fd);
    EXPECT_EQ(index.Offset(), text.size());
}

TEST(LogScan, WhatOneLogCanMakeUsKeepIsBounded) {
    LogIndex index;
    std::string text;
    // More different zone names than are kept, each line a new one.
    for (std::size_t i = 0; i < platform::kMostZoneNames + 100; ++i)
        text += "[Sat Nov 14 20:00:05 2026] You have entered Zone " + std::to_string(i) + ".\n";
    index.Take(text);
    EXPECT_EQ(index.Names().size(), platform::kMostZoneNames);
    EXPECT_EQ(index.Zones().size(), platform::kMostZoneNames);
    EXPECT_EQ(index.Skipped(), 100u);
}

}  // namespace
