// The game's logs of one folder: which files are logs and whose, which log
// covers a time when two characters played at once, and a log followed as it
// grows, shrinks, is replaced or rotated; and the watcher that reads them
// off the caller's thread.
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <sys/stat.h>

#include "game/GameLogs.h"
#include "game/LogWatch.h"
#include "tests/support/TestEnvironment.h"
#include "tools/bmpwriter/LogLines.h"

namespace {

using game::GameLogs;
using game::LogPlace;

void Write(const std::string& path, const std::string& bytes, int flags = O_TRUNC) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

std::string Zone(const char* stamp, const char* zone) {
    return std::string("[") + stamp + "] You have entered " + zone + ".\r\n";
}

std::string Said(const char* stamp) { return std::string("[") + stamp + "] You say, 'hail'\r\n"; }

// Seconds since the epoch of a stamp, in the machine's local time.
std::int64_t At(const char* stamp) {
    std::int64_t t = 0;
    EXPECT_TRUE(platform::ParseLogStamp(std::string("[") + stamp + "]", INT64_MIN, t)) << stamp;
    return t;
}

class GameLogsTest : public ::testing::Test {
protected:
    GameLogsTest() : game_(dir_.path().toStdString() + "/game/") {
        ::mkdir(game_.c_str(), 0700);
        ::mkdir((game_ + "LOGS").c_str(), 0700);
    }
    std::string Logs() const { return game_ + "LOGS/"; }
    std::optional<LogPlace> Place(const char* stamp) const { return logs_.Snapshot()->At(At(stamp)); }
    std::string ZoneAt(const char* stamp) const {
        const auto place = Place(stamp);
        return place ? place->zone + " / " + place->character + " / " + place->server : std::string("(none)");
    }

    testsupport::ScopedUserFolders folders_;  // the watcher's cache goes there
    QTemporaryDir dir_;
    std::string game_;
    GameLogs logs_;
};

TEST_F(GameLogsTest, LogsAreTheGamesNamesInLogsAndBesideTheGameAndNothingElseBlocks) {
    const std::string line = Zone("Sat Nov 14 20:00:05 2026", "Greater Faydark");
    Write(Logs() + "eqlog_Xanthor_bristlebane.txt", line);
    Write(game_ + "EQLOG_Mirela_Xegony.TXT", line);  // an older client's, in the game's own letter case
    // Not the game's names.
    for (const char* other : {"eqlog_.txt", "eqlog_Solo.txt", "eqlog__server.txt", "eqlog_Xan_.txt", "eqlogXan_b.txt",
                              "eqlog_Xan_b.txt.bak", "notes.txt"})
        Write(Logs() + other, line);
    // Named like logs and no files: a FIFO that no one writes, a folder, a link to nowhere.
    ASSERT_EQ(::mkfifo((Logs() + "eqlog_Fifo_server.txt").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((Logs() + "eqlog_Folder_server.txt").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("nowhere", (Logs() + "eqlog_Gone_server.txt").c_str()), 0);
    // The same log reached twice.
    ASSERT_EQ(::symlink("LOGS/eqlog_Xanthor_bristlebane.txt", (game_ + "eqlog_Xanthor_bristlebane.txt").c_str()), 0);

    EXPECT_EQ(game::FindGameLogs(game_),
              (std::vector<std::string>{Logs() + "eqlog_Xanthor_bristlebane.txt", game_ + "EQLOG_Mirela_Xegony.TXT"}));
    logs_.Refresh(game_);
    ASSERT_EQ(logs_.Snapshot()->logs.size(), 2u);
    EXPECT_EQ(logs_.Snapshot()->logs[0].character, "Xanthor");
    EXPECT_EQ(logs_.Snapshot()->logs[0].server, "bristlebane");
    EXPECT_EQ(logs_.Snapshot()->logs[1].character, "Mirela");
    EXPECT_EQ(logs_.Snapshot()->logs[1].server, "Xegony");

    // At most so many logs, however many a folder holds.
    for (std::size_t i = 0; i < game::kMostLogs + 10; ++i)
        Write(Logs() + "eqlog_Alt" + std::to_string(i) + "_server.txt", line);
    EXPECT_EQ(game::FindGameLogs(game_).size(), game::kMostLogs);
}

TEST_F(GameLogsTest, ALogTheUserCannotReadIsLeftOutAndTheOthersRead) {
    Write(Logs() + "eqlog_Xanthor_bristlebane.txt", Zone("Sat Nov 14 20:00:05 2026", "Greater Faydark"));
    Write(Logs() + "eqlog_Secret_xegony.txt", Zone("Sat Nov 14 20:00:10 2026", "Lower Guk"));
    testsupport::OpenToEveryone(dir_.path());
    ASSERT_EQ(::chmod((Logs() + "eqlog_Secret_xegony.txt").c_str(), 0000), 0);
    const std::string game = game_;
    const int code = testsupport::RunUnprivileged([game] {
        GameLogs logs;
        logs.Refresh(game);
        const auto snapshot = logs.Snapshot();
        if (snapshot->logs.size() != 1) return 1;
        if (snapshot->logs[0].character != "Xanthor") return 2;
        return 0;
    });
    EXPECT_EQ(code, 0);
    // The one refused is there and readable to its owner: the permission was what left it out.
    logs_.Refresh(game_);
    EXPECT_EQ(logs_.Snapshot()->logs.size(), 2u);
}

TEST_F(GameLogsTest, ATimeIsPlacedByTheLogCoveringItAndOfTwoByTheNearestLineBefore) {
    // Two game windows: Xanthor plays all evening, Mirela logs in for an hour.
    Write(Logs() + "eqlog_Xanthor_bristlebane.txt",
          Zone("Sat Nov 14 20:00:05 2026", "Greater Faydark") + Said("Sat Nov 14 20:00:30 2026") +
              Zone("Sat Nov 14 21:00:00 2026", "The Plane of Hate") + Said("Sat Nov 14 21:40:00 2026") +
              Said("Sat Nov 14 23:00:00 2026"));
    Write(game_ + "eqlog_Mirela_xegony.txt",
          Zone("Sat Nov 14 21:10:00 2026", "North Freeport") + Said("Sat Nov 14 21:10:20 2026") +
              Zone("Sat Nov 14 21:30:00 2026", "Lower Guk") + Said("Sat Nov 14 21:30:30 2026"));
    logs_.Refresh(game_);
    const struct {
        const char* stamp;
        std::string expected;
    } cases[] = {
        {"Sat Nov 14 19:59:00 2026", "(none)"},                                        // before any line
        {"Sat Nov 14 20:00:05 2026", "Greater Faydark / Xanthor / bristlebane"},       // the zone's own second
        {"Sat Nov 14 20:30:00 2026", "Greater Faydark / Xanthor / bristlebane"},       // only Xanthor's covers it
        {"Sat Nov 14 21:10:10 2026", "North Freeport / Mirela / xegony"},              // Mirela's line is nearer
        {"Sat Nov 14 21:20:00 2026", "North Freeport / Mirela / xegony"},              // 9:40 against 38:00 before
        {"Sat Nov 14 21:30:10 2026", "Lower Guk / Mirela / xegony"},
        {"Sat Nov 14 21:45:00 2026", "The Plane of Hate / Xanthor / bristlebane"},     // Xanthor's line at 21:40
        {"Sat Nov 14 23:20:00 2026", "The Plane of Hate / Xanthor / bristlebane"},     // quiet after the last line
        {"Sun Nov 15 01:00:00 2026", "(none)"},                                        // long after it
    };
    for (const auto& c : cases) EXPECT_EQ(ZoneAt(c.stamp), c.expected) << c.stamp;
    // Both within a stretch of lines: the one that entered its zone last.
    Write(Logs() + "eqlog_Xanthor_bristlebane.txt", Said("Sat Nov 14 21:30:15 2026"), O_APPEND);
    logs_.Refresh(game_);
    EXPECT_EQ(ZoneAt("Sat Nov 14 21:30:20 2026"), "Lower Guk / Mirela / xegony");
}

TEST_F(GameLogsTest, ASessionIsTheCharactersLinesUpToHalfAnHourApartWithItsZonesInOrder) {
    Write(Logs() + "eqlog_Xanthor_bristlebane.txt",
          // Friday: one zone. Saturday: logged in where Friday ended, then two zones, one twice.
          Zone("Fri Nov 13 19:00:00 2026", "North Freeport") + Said("Fri Nov 13 19:20:00 2026") +
              Said("Sat Nov 14 20:00:00 2026") + Said("Sat Nov 14 20:25:00 2026") +
              Zone("Sat Nov 14 20:30:00 2026", "Greater Faydark") + Zone("Sat Nov 14 20:50:00 2026", "The Plane of Hate") +
              Zone("Sat Nov 14 21:00:00 2026", "The Plane of Hate") + Said("Sat Nov 14 21:20:00 2026"));
    logs_.Refresh(game_);
    const auto saturday = logs_.Snapshot()->SessionAt(At("Sat Nov 14 20:40:00 2026"));
    ASSERT_TRUE(saturday);
    EXPECT_EQ(saturday->first, At("Sat Nov 14 20:00:00 2026"));
    EXPECT_EQ(saturday->last, At("Sat Nov 14 21:20:00 2026"));
    EXPECT_EQ(saturday->character, "Xanthor");
    EXPECT_EQ(saturday->zones, (std::vector<std::string>{"North Freeport", "Greater Faydark", "The Plane of Hate"}));
    const auto friday = logs_.Snapshot()->SessionAt(At("Fri Nov 13 19:10:00 2026"));
    ASSERT_TRUE(friday);
    EXPECT_EQ(friday->last, At("Fri Nov 13 19:20:00 2026"));
    EXPECT_EQ(friday->zones, std::vector<std::string>{"North Freeport"});
    EXPECT_TRUE(game::SessionLine(*saturday).endsWith(
        QString::fromUtf8(" \u00B7 Xanthor (bristlebane) \u00B7 North Freeport \u2192 Greater Faydark \u2192 The Plane of Hate")));
    EXPECT_FALSE(logs_.Snapshot()->SessionAt(At("Sat Nov 14 12:00:00 2026")));
}

TEST_F(GameLogsTest, ALogIsFollowedAsItGrowsAndReadAgainWhenItShrankOrWasReplacedOrRotated) {
    const std::string log = Logs() + "eqlog_Xanthor_bristlebane.txt";
    Write(log, Zone("Sat Nov 14 20:00:05 2026", "Greater Faydark"));
    logs_.Refresh(game_);
    const auto first = logs_.Snapshot();
    EXPECT_EQ(ZoneAt("Sat Nov 14 20:01:00 2026"), "Greater Faydark / Xanthor / bristlebane");

    // Unchanged: the same snapshot, nothing read.
    logs_.Refresh(game_);
    EXPECT_EQ(logs_.Snapshot(), first);
    // Grown: read on from where it ended; the snapshot before is as it was.
    Write(log, Zone("Sat Nov 14 20:30:00 2026", "Lower Guk"), O_APPEND);
    logs_.Refresh(game_);
    EXPECT_EQ(ZoneAt("Sat Nov 14 20:31:00 2026"), "Lower Guk / Xanthor / bristlebane");
    EXPECT_EQ(logs_.Snapshot()->logs[0].index->Lines(), 2u);
    EXPECT_EQ(first->logs[0].index->Lines(), 1u);
    EXPECT_EQ(logs_.Rereads(), 0);

    // Shrunk (cut and written anew, shorter): read again from its start.
    Write(log, Zone("Sun Nov 15 10:00:00 2026", "Nektulos"));
    logs_.Refresh(game_);
    EXPECT_EQ(logs_.Rereads(), 1);
    EXPECT_EQ(logs_.Snapshot()->logs[0].index->Lines(), 1u);
    EXPECT_EQ(ZoneAt("Sun Nov 15 10:01:00 2026"), "Nektulos / Xanthor / bristlebane");
    EXPECT_EQ(ZoneAt("Sat Nov 14 20:31:00 2026"), "(none)");

    // Rotated: renamed away and a new file in its place, longer than the old one.
    ASSERT_EQ(::rename(log.c_str(), (Logs() + "old.txt").c_str()), 0);
    Write(log, Zone("Sun Nov 15 11:00:00 2026", "North Freeport") + Said("Sun Nov 15 11:00:30 2026"));
    logs_.Refresh(game_);
    EXPECT_EQ(logs_.Rereads(), 2);
    EXPECT_EQ(ZoneAt("Sun Nov 15 11:01:00 2026"), "North Freeport / Xanthor / bristlebane");
    EXPECT_EQ(ZoneAt("Sun Nov 15 10:01:00 2026"), "(none)");

    // Copied over in place, the same inode and a longer text with other first bytes.
    Write(log, Zone("Mon Nov 16 09:00:00 2026", "The Plane of Hate") + Said("Mon Nov 16 09:00:30 2026") +
                   Said("Mon Nov 16 09:00:40 2026"));
    logs_.Refresh(game_);
    EXPECT_EQ(logs_.Rereads(), 3);
    EXPECT_EQ(logs_.Snapshot()->logs[0].index->Lines(), 3u);
    EXPECT_EQ(ZoneAt("Mon Nov 16 09:00:50 2026"), "The Plane of Hate / Xanthor / bristlebane");

    // Gone: forgotten.
    ASSERT_EQ(::unlink(log.c_str()), 0);
    logs_.Refresh(game_);
    EXPECT_TRUE(logs_.Snapshot()->logs.empty());
}

TEST_F(GameLogsTest, WhatIsKnownOfALogIsKeptBetweenRunsAndMadeAnewWhenItDoesNotMatch) {
    const std::string log = Logs() + "eqlog_Xanthor_bristlebane.txt";
    const std::time_t start = bmpwriter::LocalTime(2026, 11, 14, 20, 0, 0);
    std::string text;
    for (int i = 0; text.size() < (3u << 19); ++i)
        text += bmpwriter::LogLine(start + i, i % 500 == 0 ? "You have entered Zone " + std::to_string(i / 500) + "."
                                                           : "A gnoll pup hits YOU for 4 points of damage.");
    Write(log, text);
    const std::string cache = dir_.path().toStdString() + "/cache/gamelogs";
    const auto run = [&](std::uint64_t expectRead, const char* why) {
        GameLogs logs;
        logs.SetCacheFolder(cache);
        logs.Refresh(game_);
        EXPECT_EQ(logs.BytesRead(), expectRead) << why;
        return logs.Snapshot();
    };
    const auto records = [&] { return QDir(QString::fromStdString(cache)).entryList({"*.index"}, QDir::Files); };

    const auto first = run(text.size(), "the first run reads it all");
    EXPECT_EQ(records().size(), 1);
    const auto again = run(0, "the next reads nothing");
    ASSERT_EQ(again->logs.size(), 1u);
    EXPECT_EQ(again->logs[0].index->Zones().size(), first->logs[0].index->Zones().size());
    EXPECT_EQ(again->logs[0].index->Lines(), first->logs[0].index->Lines());
    EXPECT_EQ(again->At(start + 700)->zone, "Zone 1");

    // What the game wrote since: only that is read.
    const std::string more = bmpwriter::LogLine(start + 100000, "You have entered Lower Guk.");
    Write(log, more, O_APPEND);
    EXPECT_EQ(run(more.size(), "an append")->At(start + 100001)->zone, "Lower Guk");

    // The same start and length, other bytes where the record's reading ended: all again.
    std::string changed = text + more;
    changed[text.size() - 10] = 'X';
    Write(log, changed);
    run(changed.size(), "changed before the record's end");
    run(0, "its record made anew");

    // Records that are not ours, cut short or made of junk are passed over and made anew.
    for (const std::string& junk : {std::string(), std::string("LVLX"), std::string(5000, '\xFF')}) {
        for (const QString& record : records()) Write(cache + "/" + record.toStdString(), junk);
        run(changed.size(), "a broken record");
        run(0, "its record made anew");
    }
    // Whole lines of text, about so many bytes of them.
    const auto linesOf = [&](std::size_t bytes) { return text.substr(0, text.rfind('\n', bytes) + 1); };
    // A record of a file that shrank says nothing of it.
    const std::string half = linesOf(text.size() / 2);
    Write(log, half);
    run(half.size(), "a log that shrank");

    // Bounded: past so many records the oldest go.
    for (std::size_t i = 0; i < game::kMostKept + 20; ++i) Write(cache + "/old" + std::to_string(i) + ".index", "x");
    Write(log, more, O_APPEND);
    const std::string lot = linesOf(std::size_t(game::kKeepEvery) + 100);  // enough read to keep it anew
    Write(log, lot, O_APPEND);
    run(more.size() + lot.size(), "what was appended");
    EXPECT_LE(std::size_t(records().size()), game::kMostKept);

    // A cache folder others may write is not used at all.
    ASSERT_EQ(::chmod(cache.c_str(), 0777), 0);
    const std::size_t now = std::size_t(QFileInfo(QString::fromStdString(log)).size());
    run(now, "no cache");
    run(now, "still none");
}

TEST_F(GameLogsTest, TheWatcherReadsOffTheCallersThreadAndAnswersOnIt) {
    Write(Logs() + "eqlog_Xanthor_bristlebane.txt", Zone("Sat Nov 14 20:00:05 2026", "Greater Faydark"));
    game::LogWatch watch;
    EXPECT_TRUE(watch.Snapshot()->logs.empty());
    int changed = 0;
    QObject::connect(&watch, &game::LogWatch::Changed, [&] {
        ++changed;
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
    });
    watch.Ask(game_);
    EXPECT_TRUE(watch.Pending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.Pending(); }, 20000));
    EXPECT_EQ(changed, 1);
    // A reading that finds nothing new says nothing: whoever asks on each change never loops.
    watch.Ask(game_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.Pending(); }, 20000));
    EXPECT_EQ(changed, 1);
    ASSERT_TRUE(watch.Snapshot()->At(At("Sat Nov 14 20:01:00 2026")));
    EXPECT_EQ(watch.Snapshot()->At(At("Sat Nov 14 20:01:00 2026"))->zone, "Greater Faydark");
    // Asks in a burst are answered by the readings that follow the last of them.
    Write(Logs() + "eqlog_Xanthor_bristlebane.txt", Zone("Sat Nov 14 20:10:00 2026", "Lower Guk"), O_APPEND);
    for (int i = 0; i < 5; ++i) watch.Ask(game_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.Pending(); }, 20000));
    EXPECT_EQ(watch.Snapshot()->At(At("Sat Nov 14 20:11:00 2026"))->zone, "Lower Guk");
}

}  // namespace
