#include "LogWatch.h"

#include "platform/system/OwnerWakes.h"
#include "platform/system/XdgFolders.h"

namespace game {

LogWatch::LogWatch(QObject* parent)
    : QObject(parent),
      // Below the window's own work, as the other workers are; a log of years
      // is left mid-way when the owner goes.
      worker_({.atEnd = work::AtEnd::Abandon, .latestOnly = true, .nice = 10, .startAtOnce = true},
              std::make_unique<platform::QueuedWake>(),
              [this](std::string& folder, const work::Ticket& ticket) { return Read(folder, ticket); },
              [this](Reading&& reading) { Take(std::move(reading)); }) {}

LogWatch::~LogWatch() = default;

void LogWatch::Ask(const std::string& gameFolder) { worker_.Ask(gameFolder); }

LogWatch::Reading LogWatch::Read(const std::string& folder, const work::Ticket& ticket) {
    try {
        if (!logsReady_) {
            logsReady_ = true;
            logs_.SetAbandon(&ticket.EndingFlag());
            // What is known of a log of years is kept in the user's cache, so a start
            // reads only what the game wrote since.
            const std::string cacheHome = platform::UserCacheHome();
            if (!cacheHome.empty() && platform::MakeOwnFolder(cacheHome))
                logs_.SetCacheFolder(cacheHome + "/lumivale/gamelogs");
        }
        logs_.Refresh(folder);
        return logs_.Snapshot();
    } catch (...) {
        // Memory refused mid-reading: what the owner has stands.
        return nullptr;
    }
}

void LogWatch::Take(Reading&& reading) {
    // A reading that found nothing new changes nothing the owner shows.
    if (reading == nullptr || reading == shown_) return;
    shown_ = std::move(reading);
    Q_EMIT Changed();
}

}  // namespace game
