#pragma once
// The game's logs read off the window's thread. The owner asks for a reading
// (at the start, when a screenshot arrives, when a picture is newer than what
// the logs said); one thread, below the window's priority, reads what was
// appended since, and each reading's result comes back as a queued signal on
// the owner's thread. The owner never waits: until a reading is in, it has
// the one before (at first, none). Asks made while a reading runs make one
// reading more; no exception leaves the thread. What is known of each log is
// kept in the user's cache ($XDG_CACHE_HOME/lumivale/gamelogs) between runs.
#include <QObject>
#include <memory>
#include <string>

#include "GameLogs.h"
#include "platform/work/Worker.h"

namespace game {

class LogWatch : public QObject {
    Q_OBJECT
public:
    explicit LogWatch(QObject* parent = nullptr);
    // Whatever reading is under way is left at its next megabyte; no signal comes after.
    ~LogWatch() override;
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    // Reads the logs of gameFolder (bytes, ending in '/') on from where they were.
    void Ask(const std::string& gameFolder);
    // The last reading's result, on the owner's thread.
    const std::shared_ptr<const LogSnapshot>& Snapshot() const { return shown_; }
    // Readings asked and not yet in.
    bool Pending() const { return worker_.Outstanding() > 0; }

Q_SIGNALS:
    // A reading found something new: Snapshot() says more or other than before.
    void Changed();

private:
    using Reading = std::shared_ptr<const LogSnapshot>;  // null: memory refused mid-reading
    Reading Read(const std::string& gameFolder, const work::Ticket& ticket);
    void Take(Reading&& reading);

    std::shared_ptr<const LogSnapshot> shown_ = std::make_shared<LogSnapshot>();
    // The worker's thread's alone, from its first reading on.
    GameLogs logs_;
    bool logsReady_ = false;
    // A reading asked while one runs replaces any waiting: one reading more.
    work::Worker<std::string, Reading> worker_;
};

}  // namespace game
