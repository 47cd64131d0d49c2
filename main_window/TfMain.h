#pragma once
// The program's one window: its controls, its four private fields, and one
// handler per control event. Each concern lives in a file of its own:
// Composition.cpp (controls and wiring), Preview.cpp, PictureList.cpp,
// Lifecycle.cpp, Panning.cpp, FileCommands.cpp.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "CommandRules.h"
#include "CopyWriter.h"
#include "StartWork.h"
#include "TfMainControls.h"
#include "platform/desktop/FolderWatch.h"
#include "platform/widgets/FullScreenView.h"
#include "platform/picture/PictureAhead.h"
#include "platform/system/IdleTrim.h"
#include "components/FolderDialog.h"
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

    // For tests and tools: the private fields, read only.
    bool FirstActivatePending() const { return FFirstActivate; }
    QString PicDir() const { return FPicDir; }
    platform::PictureAhead& AheadForTests() { return *FAhead; }
    platform::IdleTrim& IdleTrimForTests() { return FIdleTrim; }
    QPoint DragOrigin() const { return {FDragX, FDragY}; }
    // Copies in another format written through write from now on.
    void SetCopyWriterForTests(CopyWriter::Write write) { UseCopyWriter(std::move(write)); }
    std::optional<double> ZoomForTests() const { return FZoom; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void Compose();
    void Wire();
    // The picture's width and height, 0x0 before any load.
    int PictureWidth() const;
    int PictureHeight() const;
    bool Fits() const;
    void RereadAndSelect(int index);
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
    // Runs a command however it was given, under the rules every command
    // keeps: the work ahead goes unless the command keeps it, and an error
    // ends the command and nothing else. False when it ended so.
    bool Run(Command command);
    // Beyond the window's design: a viewer's keys.
    void WireViewerKeys();
    void CopyPicture();
    void WatchPictureFolder();
    void FolderChanged();
    // Shows a screenshot that arrived, when the user asked to follow them.
    void Arrived(const std::vector<std::string>& names);
    // Lists FPicDir's screenshots and shows the first, as the first activation does.
    void ListPictureFolder();
    void ChooseGameFolder();
    void SayGameFolderNotValid();
    void WireFullScreen();
    void EnterFullScreen();
    void ShowInFullScreen();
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
    // FPicDir + name(index), the name as the folder listing gave it.
    QByteArray PicturePath(int index) const;
    // The same, made absolute when the game folder was given relative.
    QByteArray AbsolutePicturePath(int index) const;

    // Each button's glyph, drawn anew when the palette changes.
    std::vector<std::pair<QPushButton*, resources::GlyphKind>> FGlyphs;
    // From the theme's icons for them, once they are in (FStart's until then).
    void SetGlyphs();
    // Gives the window what was drawn or looked up while it was made.
    void SetDrawnAhead();
    QPoint FWheelRest;  // wheel turns short of a notch, kept for the next turn
    int FZoomRest = 0;  // the same for Ctrl+wheel
    std::optional<double> FZoom;  // the picture's scale while zoomed; none: as Scale has it

    platform::FolderWatch* FWatch = nullptr;  // the picture folder, once it is known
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

    bool FFirstActivate = true;
    QString FPicDir;
    int FDragX = -1;
    int FDragY = -1;

    // Declared last, so that it goes first: the copies still to write are
    // written, and their answers dropped, while the rest of the window is whole.
    std::unique_ptr<CopyWriter> FCopies;
};

}  // namespace main_window
