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
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "GameLogs.h"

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
    bool Pending() const { return answered_ < asks_; }

Q_SIGNALS:
    // A reading found something new: Snapshot() says more or other than before.
    void Changed();

private:
    void Run();
    Q_INVOKABLE void TakeSnapshot();

    std::shared_ptr<const LogSnapshot> shown_ = std::make_shared<LogSnapshot>();
    // The owner's thread only: asks made, and the last one a reading answered.
    std::uint64_t asks_ = 0;
    std::uint64_t answered_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::string> asked_;
    bool quit_ = false;
    // Set with quit_, read by the reading itself: a log of years is left mid-way.
    std::atomic<bool> abandon_ = false;
    std::uint64_t askedNumber_ = 0;  // the ask that asked_ holds
    std::shared_ptr<const LogSnapshot> ready_;
    std::uint64_t readyNumber_ = 0;  // the ask that ready_ answers
    std::thread thread_;
};

}  // namespace game
