#include "LogWatch.h"

#include <algorithm>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/system/XdgFolders.h"

namespace game {

LogWatch::LogWatch(QObject* parent) : QObject(parent), thread_([this] { Run(); }) {}

LogWatch::~LogWatch() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    abandon_ = true;
    wake_.notify_all();
    thread_.join();
}

void LogWatch::Ask(const std::string& gameFolder) {
    {
        const std::lock_guard lock(mutex_);
        asked_ = gameFolder;
        askedNumber_ = ++asks_;
    }
    wake_.notify_all();
}

void LogWatch::Run() {
    // Below the window's own work, as the other workers are.
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
    GameLogs logs;
    logs.SetAbandon(&abandon_);
    // What is known of a log of years is kept in the user's cache, so a start
    // reads only what the game wrote since.
    const std::string cacheHome = platform::UserCacheHome();
    if (!cacheHome.empty() && platform::MakeOwnFolder(cacheHome)) logs.SetCacheFolder(cacheHome + "/lumivale/gamelogs");
    for (;;) {
        std::string folder;
        std::uint64_t number = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || asked_.has_value(); });
            if (quit_) return;
            folder = std::move(*asked_);
            asked_.reset();
            number = askedNumber_;
        }
        std::shared_ptr<const LogSnapshot> result;
        try {
            logs.Refresh(folder);
            result = logs.Snapshot();
        } catch (...) {
            // Memory refused mid-reading: what the owner has stands.
            result = nullptr;
        }
        {
            const std::lock_guard lock(mutex_);
            ready_ = std::move(result);
            readyNumber_ = number;
            if (quit_) return;
        }
        QMetaObject::invokeMethod(this, "TakeSnapshot", Qt::QueuedConnection);
    }
}

void LogWatch::TakeSnapshot() {
    std::shared_ptr<const LogSnapshot> ready;
    {
        const std::lock_guard lock(mutex_);
        ready = std::move(ready_);
        ready_.reset();
        answered_ = std::max(answered_, readyNumber_);
    }
    // A reading that found nothing new changes nothing the owner shows.
    if (ready == nullptr || ready == shown_) return;
    shown_ = std::move(ready);
    Q_EMIT Changed();
}

}  // namespace game
