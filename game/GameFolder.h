#pragma once
// Finding the game's installation: the command line, the program's own
// settings, the game's registration, and last the user, in that order.
#include <QString>
#include <optional>

namespace game {

// "/" is this platform's separator: appended unless the text already ends in it.
QString AddBackslash(const QString& text);

// True unless both EverQuest.exe and eqclient.ini are files directly inside
// the folder; the names match without regard to letter case.
bool BadGameFolder(const QString& folder);

// A modal box captioned "Error" with the stop icon and one OK button; the text
// is cut to 255 characters.
void ErrorBox(const QString& message);

// What the search may ask the user with.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // startFolder: where the picker opens; empty: the user's home folder.
    virtual void Execute(const QString& startFolder) = 0;
    virtual QString Folder() const = 0;
};

enum GameWarning : int { gwNone = 0, gwTestFolder = 2, gwPathFolder = 3 };

struct GameFolderResult {
    QString folder;
    int warning = gwNone;
};

// Reads LaunchMode and LaunchPath. Settings errors travel on to the caller.
GameFolderResult GetGameFolder(FolderPicker* picker);

struct GameRegistration;
// The game's registration as the search uses it: the first usable folder the
// registration places name, else what our own hive says (absent: its key is
// not there), exactly as when it was the only place.
std::optional<QString> RegisteredGameFolder(const GameRegistration& registration);
// Where the picker opens when the search must ask: near the first registered
// folder that is not valid (it, or its nearest existing parent), else in the
// first Wine prefix's drive_c, else empty (the home folder).
QString PickerStartFolder(const GameRegistration& registration);

}  // namespace game
