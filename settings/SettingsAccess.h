#pragma once
// The blocks of access the program runs on its settings. Each block opens its
// key, reads or writes, and releases the store, also when an error leaves it
// early. A key that cannot be opened skips its block without a message.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/picture/CopySize.h"
#include "platform/registry/Registry.h"

namespace settings {

// Machine: the program records its name, version and build.
void RecordProgram();

// Machine: the program registers where it lives, for the shell.
void RegisterProgramLocation(const QString& programFile);

// User: the placement of the last close, each value handed on as soon as it
// is read, so that a value that raises an error (a wrong type) leaves what
// came before it applied. False when the key cannot be opened.
struct PlacementSteps {
    std::function<void(int)> left, top, width, height;
    std::function<void()> centred;
    std::function<void(bool)> maximised;
};
bool ReadPlacement(const PlacementSteps& apply);

struct ClosingPlacement {
    bool maximised = false;
    // Absent where the window system never told the window where it stands:
    // the stored place stays as it is.
    std::optional<int> left, top;
    int width = 0, height = 0;
};
void SavePlacement(const ClosingPlacement& placement);

// User: the Scale choice. Absent when the key cannot be opened.
std::optional<bool> ReadScaleOn();
void WriteScaleOn(bool scaleOn);
// User: whether a screenshot that arrives is shown at once ("1"); off unless stored so.
bool ReadFollowNew();
void WriteFollowNew(bool on);
// User: the slideshow's seconds a picture, always within its bounds
// (SettingsLayout.h): a stored value past them is held to the nearer, one
// that is no number (or none) reads as the default.
int ReadSlideSeconds();
void WriteSlideSeconds(int seconds);
// User: how large a copy is written; full size unless a size is stored as
// written (a width out of bounds, or anything else, is full size).
platform::CopySize ReadCopySize();
void WriteCopySize(platform::CopySize size);

// Machine: the values the game folder search reads from the family key.
class FamilyKeyReader {
public:
    FamilyKeyReader();  // opens the key without creating it
    bool Opened() const { return opened_; }
    QString TestGamePath();
    QString GamePath();

private:
    platform::RegistryStore store_;
    bool opened_ = false;
};

// Machine: the game's own registration, "Path" of its App Paths entry.
std::optional<QString> ReadGameRegistration();

// The same entry in a Wine prefix's system.reg, in the 64-bit view and then
// the 32-bit one, each that holds a text; read-only, and tolerant of whatever
// else the file holds. A stale path in one view must not hide a good one in
// the other, so the caller tries both.
QStringList ReadPrefixGameRegistration(const QString& prefix);

// Machine: the folder the user picked, kept in the family key (created when missing).
void StorePickedGameFolder(const QString& folder);

}  // namespace settings
