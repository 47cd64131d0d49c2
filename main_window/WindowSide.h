#pragma once
// What the window's controllers may ask of the window they serve: its
// controls, its document, and the few handlers they share with it. A
// controller sees the window through this alone, so that neither header
// includes the other's.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>

#include "CommandRules.h"
#include "game/GameLogs.h"

class QPoint;
class QWidget;

namespace main_window {

struct TfMainControls;

class WindowSide {
public:
    // The window itself: the parent of what a controller makes, the owner of its boxes.
    virtual QWidget& Window() = 0;
    virtual TfMainControls& Controls() = 0;

    // A command however it was given (TfMain::Run).
    virtual bool Run(Command command) = 0;
    // The list's selected entry shown, as a change of the list shows it.
    virtual void ShowSelected() = 0;
    // The picture commands set anew from the list's position, for group.
    virtual void UpdateCommands(CommandGroup group) = 0;
    // The list read again, then the entry choose() gives selected and shown,
    // the focus kept where it can stay.
    virtual void RereadThenSelect(const std::function<int()>& choose) = 0;
    // Delete's question (TfMain::DeleteConfirmed).
    virtual bool DeleteConfirmed(const QString& what, std::size_t count, bool forGood) = 0;
    // The work ahead let go, but for the first activation's picture.
    virtual void LetAheadGo() = 0;
    // The preview laid out anew: as a change of Scale does, and as a resize does.
    virtual void UpdatePreview() = 0;
    virtual void FormResize() = 0;
    // A control's menu asked for at global.
    virtual void MenuAskedAt(const QPoint& global) = 0;

    // The picture folder as the window holds it (its bytes, ending in "/"),
    // and the entries' paths in it.
    virtual QByteArray PicDir() const = 0;
    virtual QByteArray PicturePath(int index) const = 0;
    virtual QByteArray AbsolutePicturePath(int index) const = 0;
    virtual QByteArray AbsolutePicDir() const = 0;
    // Where and who the entry's screenshot was taken, and its play session's
    // line, as the game's logs say now (none, and empty, before they are in).
    virtual std::optional<game::LogPlace> PlaceOfEntry(int row) const = 0;
    virtual QString SessionOfEntry(int row) const = 0;

protected:
    ~WindowSide() = default;
};

}  // namespace main_window
