#pragma once
// Watching the picture folder while the program runs (inotify): the game
// writes screenshots into it, other programs remove or rename them. Bursts of
// events (a game writing ten a second, a copy of ten thousand files) come out
// as one Changed after the folder has been quiet a moment, so a burst costs
// one reading of the folder, not one each.
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace platform {

class TFolderWatch : public QObject {
    Q_OBJECT
public:
    explicit TFolderWatch(QObject* parent = nullptr);
    ~TFolderWatch() override;

    // Watches folder (bytes) from now on, in place of any other; false when it cannot.
    bool Watch(const std::string& folder);
    // A file created in the folder that its writer has not closed yet: it is
    // not to be listed, so that it is never loaded half-written.
    bool BeingWritten(std::string_view name) const { return FOpen.find(name) != FOpen.end(); }
    bool AnyBeingWritten() const { return !FOpen.empty(); }

signals:
    void Changed();

private:
    void Read();

    int FFd = -1;
    int FWatch = -1;
    std::unique_ptr<QSocketNotifier> FNotifier;
    QTimer FQuiet;
    std::set<std::string, std::less<>> FOpen;
};

}  // namespace platform
