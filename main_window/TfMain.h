#pragma once
// The program's one window: its controls, the fields and handlers its design
// names, and Run, the one router of its commands. What it shows is its
// document's (PictureDocument); the gallery, the batch of several files, the
// converted copies and the zoom are controllers it owns, each in a file of its
// own and none in this header, so a change to one rebuilds that one and the
// window's own few files. Each concern of the window lives in a file of its
// own: Composition.cpp (the controls), TfMain.cpp (their making and wiring,
// Run), Lifecycle.cpp, Preview.cpp, PictureList.cpp, Panning.cpp,
// FileCommands.cpp, LiveFolder.cpp, GameLog.cpp, ViewerKeys.cpp,
// ContextMenu.cpp, FullScreen.cpp, CommandControls.cpp.
#include <QByteArray>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "CommandRules.h"
#include "StartWork.h"
#include "TfMainControls.h"
#include "WindowSide.h"
#include "platform/widgets/TForm.h"
#include "resources/Glyphs.h"

class QLabel;
class QPushButton;

namespace game {
class LogWatch;
}
namespace platform {
struct CopySize;
class FilterField;
class GalleryView;
class IdleTrim;
class FullScreenView;
}  // namespace platform

namespace main_window {

class BatchController;
class ConvertedCopyController;
class CopyWriter;
class GalleryController;
class GalleryThumbs;
class PictureDocument;
class TransferWorker;
class ZoomController;

// The controls are the window's own: no other room reaches them, the
// controllers through WindowSide, and tests only through ControlsForTests().
class TfMain : public platform::TForm, private TfMainControls, private WindowSide {
    Q_OBJECT
public:
    // Builds the composition, then runs FormCreate. The start hands over its
    // work once its search has read the settings; a window made without one
    // finds and draws everything itself.
    TfMain();
    explicit TfMain(StartWork::Located start);
    ~TfMain() override;

    // For the start, off the window's thread: the picture folder the first
    // activation will list, as it would find it but without asking the user
    // anything (empty where it would have to ask); and the picture it will
    // show first from a folder (empty for none).
    static QByteArray ExpectedPictureFolder();
    static QByteArray FirstPictureIn(const QByteArray& pictureFolder);
    // The font every control is drawn in.
    static QFont CompositionFont();

    // The tests' one way to the controls.
    TfMainControls& ControlsForTests() { return *this; }

    // Lifecycle.
    void FormCreate();
    void FormActivate();
    void FormClose();
    QString LocateGameFolder();

    // Preview.
    void FormResize() override;
    void UpdatePreview() override;
    void xScaleClick();
    void bViewClick();

    // Picture list and navigation.
    void cFileChange();
    void bFirstClick();
    void bBackClick();
    void bNextClick();
    void bLastClick();
    void bExitClick();

    // Panning.
    void pHScrollChange();
    void pVScrollChange();
    void pHScrollScroll(platform::TScrollCode code, int& position);
    void pVScrollScroll(platform::TScrollCode code, int& position);
    void iPicMouseDown(Qt::MouseButton button, int x, int y);
    void iPicMouseMove(int x, int y);
    void iPicMouseUp(Qt::MouseButton button, int x, int y);
    void iPicMouseWheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers);

    // File commands.
    void bDeleteClick();
    void bCopyClick();
    void bMoveClick();
    void bEditClick();
    // Beyond the window's design: the desktop's file manager shows the entry.
    void ShowInFileManager();

    // Several screenshots at once (BatchController), by their names in the
    // picture folder as the list holds them: one question for them all, each
    // then acted on as the one selected would be. Delete, Copy and Move go on
    // beside the window, one batch at a time; the file commands wait for its end.
    void DeleteSeveral(const std::vector<QByteArray>& names);
    void TransferSeveral(const std::vector<QByteArray>& names, bool move);
    // Whether a delete, copy or move of several is under way.
    bool SeveralRunning() const;
    // The gallery (GalleryController): whether it shows in place of the
    // controls, and the entries selected there, their names as the list
    // holds them, in the list's order (outside the gallery, the list's one
    // selected entry; the gallery's current one when nothing there is selected).
    bool GalleryShown() const;
    // Copy, Move or Delete on the several entries selected in the gallery;
    // false when the command is for the one selected entry.
    bool OnSeveralInGallery(Command command);
    std::vector<QByteArray> GallerySelectedNames() const;
    platform::GalleryView* GalleryForTests() const;
    platform::FilterField* FilterForTests() const;
    QLabel* SessionForTests() const;
    GalleryThumbs* GalleryThumbsForTests() const;

    // For tests and tools: the private fields, read only.
    bool FirstActivatePending() const { return FFirstActivate; }
    QByteArray PicDir() const override { return FPicDir; }
    platform::PictureAhead& AheadForTests();
    platform::IdleTrim& IdleTrimForTests();
    QPoint DragOrigin() const { return {FDragX, FDragY}; }
    // Copies in another format written by writer from now on.
    void SetCopyWriterForTests(std::unique_ptr<CopyWriter>&& writer);
    CopyWriter* CopyWriterForTests() const;
    std::optional<double> ZoomForTests() const;
    // Copies and moves of several files done by worker from now on.
    void SetTransferWorkerForTests(std::unique_ptr<TransferWorker>&& worker);

protected:
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Compose();
    void Wire();
    // What the controllers ask of the window (WindowSide).
    WindowSide& Side() { return *this; }
    QWidget& Window() override { return *this; }
    TfMainControls& Controls() override { return *this; }
    void ShowSelected() override { cFileChange(); }
    // The picture's width and height, 0x0 before any load.
    int PictureWidth() const;
    int PictureHeight() const;
    void RereadAndSelect(int index);
    // The same, the entry chosen once the list is read again.
    void RereadThenSelect(const std::function<int()>& choose) override;
    // Sets the controls of the group's commands from the rules' answer.
    void SetCommandStates(const CommandStates& allowed, CommandGroup group);
    void UpdateCommands(CommandGroup group) override;
    void SetViewAllowed(bool allowed);
    // Whether the file commands may act on entry index; says why not in the status line.
    bool IsPictureFile(int index);
    // Delete's question about what ("eq000123.bmp", "3 screenshots"), count
    // files in all: true for Yes. Where their disk has no Trash (forGood) it
    // says so, after the question, before anything goes for good.
    bool DeleteConfirmed(const QString& what, std::size_t count, bool forGood) override;
    // Runs a command however it was given, under the rules every command
    // keeps: the work ahead goes unless the command keeps it, and an error
    // ends the command and nothing else. False when it ended so.
    bool Run(Command command) override;
    // Beyond the window's design: a viewer's keys.
    void WireViewerKeys();
    // The context menu (ContextMenu.cpp): Shift+F10 and the Menu key, the
    // texts of its file commands for what they act on.
    void WireContextMenu();
    void OpenMenuFromKeys();
    // A control's menu asked for, by a click at global or by the Menu key.
    void MenuAskedAt(const QPoint& global) override;
    // Opens the menu at global; from the keys, its first command that can
    // run is made the active one.
    void PopUpMenu(const QPoint& global, bool fromKeys);
    void NameMenuItems();
    // A menu item's command, however the item was pressed.
    void RunFromItem(Command command);
    void CopyPicture();
    void WatchPictureFolder();
    // The game's logs (GameLog.cpp): read off the window's thread, they say
    // where and who each screenshot was taken.
    void ReadGameLogs();
    void GameLogsChanged();
    QString InformationOf(const QByteArray& path);
    // When the entry's file was written, while there are logs to ask about it.
    std::optional<std::int64_t> WrittenAt(int row) const;
    // Where and who the entry's screenshot was taken, as the logs say now.
    std::optional<game::LogPlace> PlaceOfEntry(int row) const override;
    // The entry's play session, as the logs say now; empty for none.
    QString SessionOfEntry(int row) const override;
    void FolderChanged();
    // Shows a screenshot that arrived, when the user asked to follow them.
    void Arrived(const std::vector<QByteArray>& names);
    // FPicDir (and where the save dialog opens) from the game folder.
    void UseGameFolder(const QString& gameFolder);
    // Lists FPicDir's screenshots and shows the first, as the first activation does.
    void ListPictureFolder();
    void ChooseGameFolder();
    void SayGameFolderNotValid();
    void WireFullScreen();
    void EnterFullScreen();
    void ShowInFullScreen();
    // Full screen's step (First, Back, Next or Last) as the window's command;
    // false where none was taken.
    bool StepInFullScreen(Command step);
    void PlaySlideshow();
    void StepTo(Step step);
    // The neighbour of entry shown in the direction of travel (the other one
    // at an end of the list), made ready while the user looks.
    void PrepareNeighbour(int shown);
    // The picture at path, from the work ahead or loaded now, the gallery's
    // thumbnails held meanwhile.
    platform::PictureAhead::Picture TakeHoldingThumbnails(const QByteArray& path);
    // Whether full screen is up, showing the window's picture whole.
    bool FullScreenShown() const;
    // Lets the work ahead go, but for the picture the start decoded for the
    // first activation, which waits for it.
    void LetAheadGo() override;
    // Shows dSave for a copy or move of entry index: the chosen target as
    // bytes, or empty when the user cancelled.
    QByteArray ChooseTarget(const QString& title, int index);
    // The same for Copy to, which offers the formats a copy can be written in
    // and its size (size: the one chosen, remembered for the next).
    QByteArray ChooseCopyTarget(int index, platform::CopySize& size);
    // FPicDir + name(index), the name as the folder listing gave it.
    QByteArray PicturePath(int index) const override;
    // The same, made absolute when the game folder was given relative.
    QByteArray AbsolutePicturePath(int index) const override;
    QByteArray AbsolutePicDir() const override;

    // Each button's glyph, drawn anew when the palette changes.
    std::vector<std::pair<QPushButton*, resources::GlyphKind>> glyphs_;
    // From the theme's icons for them, once they are in (start_'s until then).
    void SetGlyphs();
    // Gives the window what was drawn or looked up while it was made.
    void SetDrawnAhead();
    QPoint wheelRest_;  // wheel turns short of a notch, kept for the next turn

    game::LogWatch* logs_ = nullptr;  // made with the window's picture folder
    // When the logs were last asked to be read: a picture written after it
    // may be in what they have said since.
    qint64 logsAskedAt_ = 0;
    std::unique_ptr<platform::FullScreenView> fullScreen_;  // made when first asked for
    // The start's work, ended as the window goes: its picture prepared
    // ahead and the icons' lookups until they are set.
    StartWork::Located start_;

    bool FFirstActivate = true;
    QByteArray FPicDir;
    int FDragX = -1;
    int FDragY = -1;

    // What is shown, over the start's work ahead, which outlives it.
    std::unique_ptr<PictureDocument> document_;
    std::unique_ptr<GalleryController> gallery_;
    std::unique_ptr<ZoomController> zoom_;
    // Goes with the window: the file in hand is finished, whole or not at all, and the rest left.
    std::unique_ptr<BatchController> batch_;
    // Declared last, so that it goes first: the copies still to write are
    // written, and their answers dropped, while the rest of the window is whole.
    std::unique_ptr<ConvertedCopyController> copies_;
};

}  // namespace main_window
