#pragma once
// The program's one window: its controls, its four private fields, and one
// handler per control event. Each concern lives in a file of its own:
// Composition.cpp (controls and wiring), Preview.cpp, PictureList.cpp,
// Lifecycle.cpp, Panning.cpp, FileCommands.cpp, SeveralFiles.cpp.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "CommandRules.h"
#include "CopyWriter.h"
#include "SeveralRules.h"
#include "GalleryThumbs.h"
#include "StartWork.h"
#include "TfMainControls.h"
#include "TransferWorker.h"
#include "platform/desktop/FolderWatch.h"
#include "platform/widgets/FullScreenView.h"
#include "platform/widgets/FilterField.h"
#include "platform/widgets/GalleryView.h"
#include "platform/picture/PictureAhead.h"
#include "platform/system/IdleTrim.h"
#include "components/FolderDialog.h"
#include "game/LogWatch.h"
#include "components/Frmszlmt.h"
#include "platform/widgets/TFileListBox.h"
#include "platform/widgets/TForm.h"
#include "platform/widgets/TImage.h"
#include "platform/widgets/TLabel.h"
#include "platform/widgets/TPanel.h"
#include "platform/widgets/TSaveDialog.h"
#include "platform/widgets/TScrollBar.h"
#include "platform/widgets/TStatusBar.h"
#include "resources/Glyphs.h"
#include "resources/ThemedGlyphs.h"

namespace main_window {

// The controls are the window's own: no other room reaches them, and tests
// only through ControlsForTests().
class TfMain : public platform::TForm, private TfMainControls {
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
    void FormResize();
    void UpdatePreview();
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

    // Several screenshots at once (SeveralFiles.cpp), by their names in the
    // picture folder as the list holds them: one question for them all, each
    // then acted on as the one selected would be. Copy and Move go on beside
    // the window, one batch at a time; the file commands wait for its end.
    void DeleteSeveral(const std::vector<QByteArray>& names);
    void TransferSeveral(const std::vector<QByteArray>& names, bool move);
    // Whether a copy or move of several is under way.
    bool SeveralRunning() const { return FSeveral.has_value(); }
    // The gallery (Gallery.cpp): whether it shows in place of the controls,
    // and the entries selected there, their names as the list holds them, in
    // the list's order (outside the gallery, the list's one selected entry;
    // the gallery's current one when nothing there is selected).
    bool GalleryShown() const;
    // Copy, Move or Delete on the several entries selected in the gallery;
    // false when the command is for the one selected entry.
    bool OnSeveralInGallery(Command command);
    std::vector<QByteArray> GallerySelectedNames() const;
    platform::GalleryView* GalleryForTests() const { return FGallery; }
    platform::FilterField* FilterForTests() const { return FFilter; }
    QLabel* SessionForTests() const { return FSession; }
    GalleryThumbs* GalleryThumbsForTests() const { return FThumbs.get(); }

    // For tests and tools: the private fields, read only.
    bool FirstActivatePending() const { return FFirstActivate; }
    QString PicDir() const { return FPicDir; }
    platform::PictureAhead& AheadForTests() { return *FAhead; }
    platform::IdleTrim& IdleTrimForTests() { return FIdleTrim; }
    QPoint DragOrigin() const { return {FDragX, FDragY}; }
    // Copies in another format written through write from now on.
    void SetCopyWriterForTests(CopyWriter::Write write) { UseCopyWriter(std::move(write)); }
    CopyWriter* CopyWriterForTests() const { return FCopies.get(); }
    std::optional<double> ZoomForTests() const { return FZoom; }
    // Copies and moves of several files done through act from now on.
    void SetTransferActForTests(TransferWorker::Act act);

protected:
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Compose();
    void Wire();
    // The picture's width and height, 0x0 before any load.
    int PictureWidth() const;
    int PictureHeight() const;
    bool Fits() const;
    void RereadAndSelect(int index);
    // The same, the entry chosen once the list is read again.
    void RereadThenSelect(const std::function<int()>& choose);
    // Re-reads the list and selects the entry that was selected, or the one
    // that followed it where it is gone (nothing where nothing was).
    void RereadKeeping(const QByteArray& selected);
    // Sets the controls of the group's commands from the rules' answer.
    enum class CommandGroup {
        All,
        Steps,  // First, Back, Next and Last: what a live change of the list can change
        View,
    };
    void SetCommandStates(const CommandStates& allowed, CommandGroup group);
    void SetViewAllowed(bool allowed);
    // Whether the file commands may act on entry index; says why not in the status line.
    bool IsPictureFile(int index);
    // Delete's question about what ("eq000123.bmp", "3 screenshots"), count
    // files in all: true for Yes. Where their disk has no Trash (forGood) it
    // says so, after the question, before anything goes for good.
    bool DeleteConfirmed(const QString& what, std::size_t count, bool forGood);
    // Runs a command however it was given, under the rules every command
    // keeps: the work ahead goes unless the command keeps it, and an error
    // ends the command and nothing else. False when it ended so.
    bool Run(Command command);
    // Beyond the window's design: a viewer's keys.
    void WireViewerKeys();
    // The context menu (ContextMenu.cpp): Shift+F10 and the Menu key, the
    // texts of its file commands for what they act on.
    void WireContextMenu();
    void OpenMenuFromKeys();
    // A control's menu asked for, by a click at global or by the Menu key.
    void MenuAskedAt(const QPoint& global);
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
    std::optional<game::LogPlace> PlaceOfEntry(int row) const;
    // The gallery's filter (GalleryFilter.cpp).
    void MakeFilter();
    void OpenFilter(const QString& typed);
    void CloseFilter();
    void ApplyFilter();
    // The play session of the gallery's current thumbnail, over the grid.
    void ShowSession();
    void FolderChanged();
    // Shows a screenshot that arrived, when the user asked to follow them.
    void Arrived(const std::vector<std::string>& names);
    // Lists FPicDir's screenshots and shows the first, as the first activation does.
    void ListPictureFolder();
    void ChooseGameFolder();
    void SayGameFolderNotValid();
    void MakeGallery();
    void ShowGallery();
    void LeaveGallery();
    void PlaceGallery();
    // The user moved in the gallery: the list follows, and shows that picture.
    void GalleryCurrentChanged();
    // The list's selection moved by code: the gallery's current entry follows.
    void FollowListInGallery();
    void WireFullScreen();
    void EnterFullScreen();
    void ShowInFullScreen();
    // Full screen's step as the window's command; false where none was taken.
    bool StepInFullScreen(platform::TFullScreenView::Step step);
    void PlaySlideshow();
    void StepTo(Step step);
    // A closer look (Zoom.cpp): a step of the scale about the pointer, and
    // back to what Scale shows.
    void WireZoom();
    void ZoomStepped(bool in);
    void LeaveZoom();
    void UpdateZoomedPreview();
    QPoint ZoomPoint() const;
    // Whether a drag or the wheel moves the picture: it is cropped, or zoomed past the view.
    bool Pannable() const;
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
    void LetAheadGo();
    // Shows dSave for a copy or move of entry index: the chosen target as
    // bytes, or empty when the user cancelled.
    QByteArray ChooseTarget(const QString& title, int index);
    // The same for Copy to, which offers the formats a copy can be written in.
    QByteArray ChooseCopyTarget(int index);
    // Copy to a name that asks for another format: entry index's file decoded
    // and handed to the copy writer, the window going on meanwhile.
    void CopyAs(int index, const QByteArray& target, platform::PictureFormat format);
    void CopyWritten(bool ok);
    void ShowCopyProgress();
    void UseCopyWriter(CopyWriter::Write write);
    // Several files (SeveralFiles.cpp): the next of the batch handed to the
    // worker, what came of it, and the end.
    void SendNextOfSeveral();
    void TransferredOne(TransferWorker::Outcome outcome);
    void EndSeveral();
    void ShowSeveralProgress();
    // The target for the batch's next name: asked for when the name is
    // taken; false when the user let that one go.
    bool ChooseSeveralTarget(const QByteArray& name, TransferWorker::Job& job);
    // True, and said in the status line, while a batch runs.
    bool RefusedWhileSeveralRun();
    void UseTransferWorker(TransferWorker::Act act);
    void UpdateSeveralProgress();
    // FPicDir + name(index), the name as the folder listing gave it.
    QByteArray PicturePath(int index) const;
    // The same, made absolute when the game folder was given relative.
    QByteArray AbsolutePicturePath(int index) const;
    QByteArray AbsolutePicDir() const;

    // Each button's glyph, drawn anew when the palette changes.
    std::vector<std::pair<QPushButton*, resources::GlyphKind>> FGlyphs;
    // From the theme's icons for them, once they are in (FStart's until then).
    void SetGlyphs();
    // Gives the window what was drawn or looked up while it was made.
    void SetDrawnAhead();
    QPoint FWheelRest;  // wheel turns short of a notch, kept for the next turn
    int FZoomRest = 0;  // the same for Ctrl+wheel
    std::optional<double> FZoom;  // the picture's scale while zoomed; none: as Scale has it

    platform::GalleryView* FGallery = nullptr;  // made when first asked for
    platform::FilterField* FFilter = nullptr;   // made with the gallery
    QLabel* FSession = nullptr;                  // the current thumbnail's play session
    std::unique_ptr<GalleryThumbs> FThumbs;
    QPointer<QWidget> FFocusBeforeGallery;
    platform::FolderWatch* FWatch = nullptr;  // the picture folder, once it is known
    game::LogWatch* FLogs = nullptr;  // made with the window's picture folder
    // When the logs were last asked to be read: a picture written after it
    // may be in what they have said since.
    qint64 FLogsAskedAt = 0;
    std::unique_ptr<platform::TFullScreenView> FFullScreen;  // made when first asked for
    // The start's work, ended as the window goes: its picture prepared
    // ahead and the icons' lookups until they are set.
    StartWork::Located FStart;
    platform::PictureAhead* const FAhead;
    QByteArray FShownName;  // the entry whose picture is shown, by its name: places move in a live list
    int FTravel = 1;       // the way the user last stepped: 1 down the list, -1 up
    // A step or a resize frees scaled views (and the work ahead's, in its own
    // arena): given back once the window has been quiet for a moment.
    platform::IdleTrim FIdleTrim;

    std::deque<QString> FCopyNames;  // the copies being written, as the status line names them
    QTimer* FCopyProgress = nullptr;  // says what is being written, past half a second
    bool FCopyProgressShown = false;

    // The copy or move of several files under way.
    struct Several {
        std::vector<QByteArray> names;
        QByteArray from;     // the picture folder's bytes as the batch began
        QByteArray to;       // the target folder's
        bool move = false;
        platform::PictureFormat format = platform::PictureFormat::Bitmap;
        QString as;          // " as PNG" for the note, or empty
        std::size_t next = 0;
        bool inHand = false;  // a file is with the worker
        Tally tally;
        QString current;     // the name in hand, as shown
    };
    std::optional<Several> FSeveral;
    QTimer* FSeveralTimer = nullptr;  // shows the progress past half a second
    QPointer<QProgressDialog> FSeveralProgress;
    // Goes with the window: the file in hand is finished, whole or not at all, and the rest left.
    std::unique_ptr<TransferWorker> FTransfers;

    bool FFirstActivate = true;
    QString FPicDir;
    int FDragX = -1;
    int FDragY = -1;

    // Declared last, so that it goes first: the copies still to write are
    // written, and their answers dropped, while the rest of the window is whole.
    std::unique_ptr<CopyWriter> FCopies;
};

}  // namespace main_window
