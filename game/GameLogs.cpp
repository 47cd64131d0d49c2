/*
 * Finds a game folder's logs, keeps an index of each one up to date, and answers which character
 * was where at a given time. Refresh drives the reading: it lists the logs, has Read bring each
 * index forward, and publishes a new snapshot only if something differs. Queries run on that
 * snapshot alone, whose indexes are copies that later readings do not touch. With a cache folder
 * set, indexes are also written to disk and taken up again once their stamp matches the log, so
 * the folder should be set before the first Refresh to spare a full reading.
 */
#include "GameLogs.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>

#include "platform/system/AtomicFile.h"
#include "platform/system/FileMask.h"
#include "platform/system/FileStamp.h"
#include "platform/system/XdgFolders.h"
#include "platform/system/PathBytes.h"
#include "platform/system/RegularFile.h"

namespace game {
namespace {

// ParseLogName cuts the fixed ends of this mask by their lengths, 6 and 4; change them together.
constexpr std::string_view kLogMask = "eqlog_*.txt";
// Enough of a log's start to tell it from another file in its place.
constexpr std::size_t kHeadBytes = 64;
// A game folder holds thousands of entries at most; a folder of millions is
// not looked through for its Logs folder past this many.
constexpr int kMostEntriesLooked = 100000;

// The entry of folder named "Logs" without regard to case, when it is a folder.
std::string LogsFolderOf(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return {};
    std::string found;
    int looked = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (++looked > kMostEntriesLooked) break;
        if (::strcasecmp(entry->d_name, "logs") != 0) continue;
        // Ends in a slash because FindGameLogs joins file names straight onto it.
        const std::string path = folder + entry->d_name + '/';
        if (platform::StatusOf(path.c_str()).Is(platform::FileKind::Folder)) {
            found = path;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

bool ParseLogName(std::string_view name, std::string& character, std::string& server) {
    if (!platform::MatchesMask(name, kLogMask)) return false;
    const std::string_view middle = name.substr(6, name.size() - 6 - 4);
    // Characters' names are one word; the server's name is what follows.
    const std::size_t cut = middle.find('_');
    // Both parts must be non-empty. "eqlog_Xanthor_bristlebane.txt" leaves "Xanthor_bristlebane",
    // cut at 7; "eqlog__a.txt" fails with the cut at 0, and "eqlog_A_.txt" with nothing after it.
    // Further underscores stay in the server's name. On failure the outputs keep their old values.
    if (cut == 0 || cut == std::string_view::npos || cut + 1 == middle.size()) return false;
    character = middle.substr(0, cut);
    server = middle.substr(cut + 1);
    return true;
}

std::vector<std::string> FindGameLogs(const std::string& gameFolder) {
    std::vector<std::string> found;
    std::vector<platform::FileStamp> seen;
    std::string character, server;
    // With Logs first, a log reachable from both places is kept under its path there, and that
    // path also names its cache record.
    for (const std::string& folder : {LogsFolderOf(gameFolder), gameFolder}) {
        if (folder.empty()) continue;
        const platform::NameList names = platform::ListMatchingNames(QByteArray::fromStdString(folder), kLogMask);
        // The bound counts what was found in both folders together, so a full Logs folder leaves
        // no room for the second.
        for (std::size_t i = 0; i < names.size() && found.size() < kMostLogs; ++i) {
            if (!ParseLogName(names[i], character, server)) continue;
            const std::string path = folder + std::string(names[i]);
            const platform::FileStatus status = platform::StatusOf(path.c_str());
            if (!status.Is(platform::FileKind::Regular)) continue;
            // One log reached twice (a link, a Logs folder that is the game's own) is one log.
            const auto same = [&status](const platform::FileStamp& other) { return other.SameFile(status.stamp); };
            if (std::find_if(seen.begin(), seen.end(), same) != seen.end()) continue;
            seen.push_back(status.stamp);
            found.push_back(path);
        }
    }
    return found;
}

QString PlaceLine(const LogPlace& place) {
    const QString who = platform::NameForDisplay(QByteArrayView(place.character.data(), qsizetype(place.character.size()))) +
                        QStringLiteral(" (") +
                        platform::NameForDisplay(QByteArrayView(place.server.data(), qsizetype(place.server.size()))) +
                        QStringLiteral(")");
    // SessionLine passes no zone on purpose, to get the character and server alone.
    if (place.zone.empty()) return platform::PathForDisplay(who);
    return platform::PathForDisplay(QString::fromUtf8(place.zone.data(), qsizetype(place.zone.size())) +
                                    QStringLiteral(" \u00B7 ") + who);
}

const LogSnapshot::Log* LogSnapshot::Covering(std::int64_t time) const {
    const Log* best = nullptr;
    std::int64_t bestDistance = 0, bestEntered = 0;
    for (const Log& log : logs) {
        const platform::LogIndex& index = *log.index;
        // A log whose last line is at 10000 covers times up to 11800, as the quiet while is 1800
        // seconds.
        if (index.Empty() || time < index.FirstTime() || time > index.LastTime() + kQuietAfterLastLine) continue;
        const std::int64_t distance = index.DistanceBefore(time);
        const platform::LogZone* entered = index.ZoneEntryAt(time);
        // The lowest value lets a log with no zone entry yet lose a tie to one that has any.
        const std::int64_t enteredAt = entered == nullptr ? INT64_MIN : entered->time;
        if (best == nullptr || distance < bestDistance || (distance == bestDistance && enteredAt > bestEntered)) {
            best = &log;
            bestDistance = distance;
            bestEntered = enteredAt;
        }
    }
    return best;
}

std::optional<LogPlace> LogSnapshot::At(std::int64_t time) const {
    const Log* best = Covering(time);
    if (best == nullptr) return std::nullopt;
    const std::string* zone = best->index->ZoneAt(time);
    // A log can cover the time and still have no zone for it; character and server are given all
    // the same.
    return LogPlace{zone != nullptr ? *zone : std::string(), best->character, best->server};
}

std::optional<LogSession> LogSnapshot::SessionAt(std::int64_t time) const {
    const Log* log = Covering(time);
    if (log == nullptr) return std::nullopt;
    const platform::LogIndex& index = *log->index;
    const platform::LogStretch span = index.SpanAround(time, kQuietAfterLastLine);
    // Long after a session's last line, and before the next, the character was not playing.
    if (span.last < span.first || time > span.last + kQuietAfterLastLine) return std::nullopt;
    LogSession session{span.first, span.last, log->character, log->server, {}};
    const auto& zones = index.Zones();
    // The zone it began in, then each one entered until its last line.
    auto at = std::upper_bound(zones.begin(), zones.end(), span.first,
                               [](std::int64_t t, const platform::LogZone& z) { return t < z.time; });
    // The search gives the first zone entered after the session began, so one step back is the
    // zone it began in. With entries at 100, 500 and 900 and a session from 600 to 1000, it finds
    // 900, steps back to 500, and lists those two. At the beginning there is nothing to step back
    // to.
    if (at != zones.begin()) --at;
    for (; at != zones.end() && at->time <= span.last && session.zones.size() < kMostSessionZones; ++at) {
        const std::string& name = index.Names()[at->name];
        // Only neighbours are compared: entering the same zone twice running shows once, but going
        // away and coming back shows it again.
        if (session.zones.empty() || session.zones.back() != name) session.zones.push_back(name);
    }
    return session;
}

QString SessionLine(const LogSession& session) {
    const QLocale locale;
    const QDateTime first = QDateTime::fromSecsSinceEpoch(session.first);
    const QDateTime last = QDateTime::fromSecsSinceEpoch(session.last);
    // Hours and minutes as the locale writes them; seconds say nothing of an evening.
    QString hours = locale.timeFormat(QLocale::ShortFormat);
    // Turns a format such as "HH:mm:ss" into "HH:mm"; one without seconds is left alone.
    hours.remove(QStringLiteral(":ss"));
    QString line = locale.toString(first.date(), QLocale::LongFormat) + QStringLiteral(", ") +
                   locale.toString(first.time(), hours) + QStringLiteral("\u2013") + locale.toString(last.time(), hours) +
                   QStringLiteral(" \u00B7 ") +
                   PlaceLine(LogPlace{{}, session.character, session.server});
    QStringList zones;
    for (const std::string& zone : session.zones) zones << QString::fromUtf8(zone.data(), qsizetype(zone.size()));
    if (!zones.isEmpty()) line += QStringLiteral(" \u00B7 ") + platform::PathForDisplay(zones.join(QStringLiteral(" \u2192 ")));
    return line;
}

void GameLogs::SetCacheFolder(const std::string& folder) {
    // Cleared first, so that any failure below leaves the cache off rather than on the former
    // folder.
    cache_.clear();
    if (folder.empty() || !platform::MakeOwnFolder(platform::FolderOf(folder)) || !platform::MakeOwnFolder(folder)) return;
    cache_ = folder;
    platform::RemoveStaleTemporaries(cache_, platform::kStaleTemporaryAge);
}

std::string GameLogs::RecordOf(const std::string& path) const {
    // The hash turns a path of any length, slashes and all, into a short flat file name. Keep's
    // pruning recognises records by the ".index" ending.
    return cache_ + '/' + QCryptographicHash::hash(QByteArray::fromStdString(path), QCryptographicHash::Md5).toHex().toStdString() +
           ".index";
}

// Joins the path, device, inode, first bytes and up to 64 bytes before offset: for offset 1000
// bytes 936 to 999, for 40 bytes 0 to 39. A failed or short read gives an empty stamp, which both
// callers take as no stamp at all.
std::string GameLogs::Stamp(const Kept& log, int fd, std::uint64_t offset) {
    char before[kHeadBytes];
    const std::uint64_t from = offset > sizeof before ? offset - sizeof before : 0;
    const ssize_t got = platform::ReadFully(fd, before, std::size_t(offset - from), off_t(from));
    if (got != ssize_t(offset - from)) return {};
    return log.path + '\n' + std::to_string(log.device) + ' ' + std::to_string(log.inode) + '\n' +
           QByteArray::fromStdString(log.head).toHex().toStdString() + '\n' +
           QByteArray(before, qsizetype(got)).toHex().toStdString();
}

// Needs the device, inode and head already set on log, because the stamp is built from them. On
// any failure the index stays empty and the log is read from its start.
void GameLogs::TakeKept(Kept& log, int fd, std::uint64_t size) {
    std::string bytes;
    const bool read = platform::ReadRegularFileInto(RecordOf(log.path).c_str(), kMostKeptBytes, [&](std::size_t n) {
        bytes.resize(n);
        return bytes.data();
    });
    platform::LogIndex kept;
    std::string stamp;
    // A record that could not be read is not marked stale, so a new one waits for the usual amount
    // of reading.
    if (!read) return;
    if (!kept.Restore(bytes, stamp) || kept.Offset() > size || stamp.empty() || stamp != Stamp(log, fd, kept.Offset())) {
        log.stale = true;
        return;
    }
    log.index = std::move(kept);
    log.keptAt = log.index.Offset();
}

void GameLogs::Keep(Kept& log, int fd) {
    // Taken at the index's own offset, the same place TakeKept looks at after restoring.
    const std::string stamp = Stamp(log, fd, log.index.Offset());
    if (stamp.empty()) return;
    const std::string saved = log.index.Saved(stamp);
    if (saved.size() > kMostKeptBytes) return;
    platform::ReplaceOptions options;
    options.durable = false;  // a record lost to a crash is only a reading to do again
    if (!platform::ReplaceFileWith(RecordOf(log.path), [&](int out) { return platform::WriteAll(out, saved.data(), saved.size()); },
                                   options))
        return;
    // Reached only after the record was replaced; a failed write leaves the stale mark standing.
    log.keptAt = log.index.Offset();
    log.stale = false;
    // Bounded: past so many records, the ones least recently written go.
    DIR* dir = ::opendir(cache_.c_str());
    if (dir == nullptr) return;
    std::vector<std::pair<std::int64_t, std::string>> records;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The length test comes first because the subtraction beside it would wrap around for
        // shorter names.
        if (name.size() <= 6 || name.compare(name.size() - 6, 6, ".index") != 0) continue;
        const platform::FileStatus status = platform::StatusOf((cache_ + '/' + name).c_str());
        if (status.Is(platform::FileKind::Regular)) records.emplace_back(std::int64_t(status.stamp.ModifiedSeconds()), name);
        if (records.size() > 4 * kMostKept) break;
    }
    ::closedir(dir);
    if (records.size() <= kMostKept) return;
    // Orders by time of writing, then by name within the same second.
    std::sort(records.begin(), records.end());
    // With 130 records and a limit of 128, indexes 0 and 1 go, the two oldest.
    for (std::size_t i = 0; i + kMostKept < records.size(); ++i) ::unlink((cache_ + '/' + records[i].second).c_str());
}

// Checks that the file is still the one known, resets the index if not, then reads on from its
// offset. Every way out after a successful open has to close fd.
bool GameLogs::Read(Kept& log) {
    platform::FileStatus status;
    const int fd = platform::OpenRegularFile(log.path.c_str(), &status);
    const platform::FileStamp& st = status.stamp;
    if (fd < 0) return false;
    char head[kHeadBytes];
    const ssize_t got = platform::ReadFully(fd, head, sizeof head, 0);
    if (got < 0) {
        ::close(fd);
        return false;
    }
    // Only as many bytes as were known before are compared, so a log first met with 20 bytes still
    // matches once it has grown past 64.
    const std::string_view now(head, std::size_t(got));
    const bool known = log.index.Offset() > 0 || !log.head.empty();
    // Another file in its place, or the same one cut short or written anew
    // (a rotation, a truncation): what was read of it says nothing now.
    const bool other = known && (st.device != log.device || st.inode != log.inode ||
                                 std::uint64_t(st.size) < log.index.Offset() ||
                                 now.substr(0, log.head.size()) != log.head);
    if (other) {
        log.index = platform::LogIndex();
        log.keptAt = 0;
        ++rereads_;
    }
    log.device = st.device;
    log.inode = st.inode;
    // Set before TakeKept, which needs the current head for its stamp.
    log.head.assign(now);
    // Met for the first time this run: what an earlier run read of it may still hold.
    if (!known && !cache_.empty()) TakeKept(log, fd, std::uint64_t(st.size));
    // A log whose size equals the offset already read is skipped, so an idle one costs little more
    // than its first 64 bytes.
    if (other || log.shared == nullptr || std::uint64_t(st.size) != log.index.Offset()) {
        const std::uint64_t before = log.index.Offset();
        const bool read = log.index.ReadFrom(fd, abandon_);
        bytesRead_ += log.index.Offset() - before;
        // With nothing kept yet, a log gets its first record once 1048576 bytes of it were read; a
        // replaced log or a stale record does not wait for that.
        if (!cache_.empty() && (other || log.stale || log.index.Offset() >= log.keptAt + kKeepEvery))
            Keep(log, fd);
        // A copy, because log.index goes on growing while snapshots hold this one. It is replaced
        // only on change, since Refresh takes the same pointer to mean the same content.
        if (log.shared == nullptr || other || log.index.Offset() != before)
            log.shared = std::make_shared<const platform::LogIndex>(log.index);
        // A reading that failed partway still counts if the index got anywhere; only one with
        // nothing to show leaves the log out.
        if (!read && log.index.Offset() == 0) {
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

void GameLogs::Refresh(const std::string& gameFolder) {
    if (gameFolder != folder_) {
        logs_.clear();
        folder_ = gameFolder;
    }
    std::vector<Kept> next;
    for (const std::string& path : FindGameLogs(gameFolder)) {
        const auto was = std::find_if(logs_.begin(), logs_.end(), [&](const Kept& k) { return k.path == path; });
        Kept log;
        // Moved out, not copied: if Read then fails, the index goes with it, and the log is met as
        // new when it can be read again.
        if (was != logs_.end()) log = std::move(*was);
        else log.path = path;
        if (Read(log)) next.push_back(std::move(log));
    }
    // Nothing new (no log came, went or grew): the snapshot is the one before.
    const bool same = next.size() == snapshot_->logs.size() &&
                      std::equal(next.begin(), next.end(), snapshot_->logs.begin(), [](const Kept& k, const LogSnapshot::Log& l) {
                          return k.path == l.path && k.shared == l.index;
                      });
    // Stored even when the snapshot stays, as the old entries were moved from above.
    logs_ = std::move(next);
    if (same) return;
    auto snapshot = std::make_shared<LogSnapshot>();
    for (const Kept& log : logs_) {
        LogSnapshot::Log shown;
        shown.path = log.path;
        const std::size_t slash = log.path.rfind('/');
        // The result needs no check: FindGameLogs returned only paths whose names parse.
        ParseLogName(std::string_view(log.path).substr(slash + 1), shown.character, shown.server);
        shown.index = log.shared;
        snapshot->logs.push_back(std::move(shown));
    }
    // Swapped in once complete; whoever holds the former snapshot keeps it alive and unchanged.
    snapshot_ = std::move(snapshot);
}

}  // namespace game
