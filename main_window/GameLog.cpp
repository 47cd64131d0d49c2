// Beyond the window's design: the game's own logs say where and who each
// screenshot was taken. Its information line (the entry's tooltip and
// description, the gallery's, full screen's I) says after what it says of
// the file " · <Zone> · <Character> (<server>)" when a log covers the time
// the screenshot was written. The logs are read off the window's thread and
// the window never waits for them: until they are in, a line says what it
// says without them, and fills in when they are.
#include <QDateTime>

#include "GalleryController.h"
#include "TfMain.h"
#include "game/LogWatch.h"
#include "platform/widgets/FullScreenView.h"
#include "platform/picture/PictureFacts.h"
#include "platform/system/FileStamp.h"
#include "platform/widgets/Application.h"

namespace main_window {

void TfMain::ReadGameLogs() {
    if (FPicDir.isEmpty()) return;
    if (logs_ == nullptr) {
        logs_ = new game::LogWatch(this);
        connect(logs_, &game::LogWatch::Changed, this, [this] { platform::Guard([this] { GameLogsChanged(); }); });
    }
    // The game folder is the one the picture folder is in.
    QByteArray game = AbsolutePicDir();
    while (game.endsWith('/')) game.chop(1);
    game = game.left(game.lastIndexOf('/') + 1);
    if (game.isEmpty()) return;
    // A picture written from the next second on may be in what the logs say after this reading.
    logsAskedAt_ = QDateTime::currentSecsSinceEpoch() + 1;
    logs_->Ask(game.toStdString());
}

void TfMain::GameLogsChanged() {
    cFile->DescriptionsChanged();
    if (fullScreen_ != nullptr) fullScreen_->DescriptionChanged();
    gallery_->LogsChanged();
}

QString TfMain::InformationOf(const QByteArray& path) {
    const auto facts = platform::ReadPictureFacts(path);
    if (!facts) return {};
    QString line = platform::FactsLine(*facts);
    if (logs_ == nullptr) return line;
    const qint64 time = facts->modified.toSecsSinceEpoch();
    // Written since the logs were last read: the game may have logged more
    // about it. At most once a second: a file dated in the future is always
    // newer than the last reading.
    if (time >= logsAskedAt_ && logsAskedAt_ <= QDateTime::currentSecsSinceEpoch()) ReadGameLogs();
    if (const auto place = logs_->Snapshot()->At(time)) line += QStringLiteral(" \u00B7 ") + game::PlaceLine(*place);
    return line;
}

std::optional<std::int64_t> TfMain::WrittenAt(int row) const {
    if (row < 0 || logs_ == nullptr) return std::nullopt;
    const platform::FileStatus status = platform::StatusOf(AbsolutePicturePath(row).constData());
    if (!status.Is(platform::FileKind::Regular)) return std::nullopt;
    return std::int64_t(status.stamp.ModifiedSeconds());
}

std::optional<game::LogPlace> TfMain::PlaceOfEntry(int row) const {
    const auto written = WrittenAt(row);
    return written ? logs_->Snapshot()->At(*written) : std::nullopt;
}

QString TfMain::SessionOfEntry(int row) const {
    const auto written = WrittenAt(row);
    const auto session = written ? logs_->Snapshot()->SessionAt(*written) : std::nullopt;
    return session ? game::SessionLine(*session) : QString();
}

}  // namespace main_window
