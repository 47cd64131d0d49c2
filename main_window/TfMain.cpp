/*
 * Builds the main window from tables, connects its controls and sends what the user does to the
 * handlers and controllers that do the work. The constructor takes over the work begun at the
 * start, then Compose makes the controls, Wire connects them and FormCreate runs. Buttons and the
 * list's Delete key go to Run, which clears the old note, turns away file commands during a batch
 * and calls the handler under Guard. The icons arrive through futures in start_, which
 * SetDrawnAhead takes just before the window first shows.
 */
#include "TfMain.h"

#include <QApplication>
#include <exception>
#include <type_traits>
#include <variant>
#include <string>

#include "BatchController.h"
#include "Composition.h"
#include "ConvertedCopyController.h"
#include "GalleryController.h"
#include "PictureDocument.h"
#include "SaveTypes.h"
#include "ZoomController.h"
#include "platform/widgets/FullScreenView.h"
#include "platform/widgets/TButton.h"
#include "platform/widgets/TCheckBox.h"
#include "platform/widgets/Application.h"
#include "resources/Glyphs.h"
#include "settings/SettingsAccess.h"

namespace main_window {

using platform::Guard;

QFont TfMain::CompositionFont() {
    // "MS Sans Serif" 8 pt is 11 pixels high at 96 dpi; the fixed layout needs
    // exactly that, whatever the desktop's font size.
    QFont font(QStringLiteral("MS Sans Serif"));
    // Steers Qt to a sans serif face where MS Sans Serif is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// With no work begun ahead, WaitForSearch still makes a PictureAhead and starts the icon lookups,
// so the other constructor finds the same things in start_ either way.
TfMain::TfMain() : TfMain(StartWork().WaitForSearch()) {}

// document_ is given the picture ahead that start_ owns, so start_ has to be initialised first;
// the order of declaration in the class decides that, not this list.
TfMain::TfMain(StartWork::Located start)
    : start_(std::move(start)),
      document_(std::make_unique<PictureDocument>(start_.Ahead())),
      gallery_(std::make_unique<GalleryController>(Side())),
      batch_(std::make_unique<BatchController>(Side())),
      copies_(std::make_unique<ConvertedCopyController>(Side())) {
    Compose();
    // Wire dereferences the buttons, menu items and scroll bars that Compose makes, and FormCreate
    // runs last so that the handlers are in place by then.
    Wire();
    std::exception_ptr created;
    try {
        FormCreate();
    } catch (...) {
        created = std::current_exception();
    }
    if (created) {
        // The box looks its icon up in the icon theme, which is the glyphs'
        // lookup's alone until it is taken: what the making met shows after.
        SetDrawnAhead();
        Guard([&created] { std::rethrow_exception(created); });
    }
}

// Defaulted here, where the headers above make the controllers' types complete, as destroying a
// unique_ptr to them needs.
TfMain::~TfMain() = default;

void TfMain::Compose() {
    // The start's lookups and the manager's answer come in while the rest is
    // made; the glyphs and the icon are set before the window first shows.
    AskFrameAhead();
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setFont(CompositionFont());
    SetOuterSize({kDesignWidth, kDesignHeight});
    SetPosition(platform::TPosition::DefaultPosOnly);

    TfMainControls& controls = *this;
    for (const ControlSpec& spec : Composition()) {
        // A null parent stands for the window. Any other is read from its field now, so a
        // container's row has to come before the rows of what it holds.
        QWidget* parent = spec.parent ? static_cast<QWidget*>(controls.*spec.parent) : static_cast<QWidget*>(this);
        QWidget* w = nullptr;
        const QString text = QString::fromLatin1(spec.text);
        switch (spec.kind) {
            case ControlKind::StatusBar: {
                auto* bar = new platform::TStatusBar(parent);
                bar->SetSimpleText(QString::fromLatin1(kMakerNotice));
                w = bar;
                break;
            }
            case ControlKind::Panel: w = new platform::TPanel(parent); break;
            case ControlKind::BevelPanel: w = new platform::TPanel(parent, platform::TPanel::Bevel::Lowered); break;
            case ControlKind::Button: {
                auto* b = new platform::TButton(text, parent);
                glyphs_.push_back({b, spec.glyph});  // its icon once the theme's lookup is in
                b->setIconSize(QSize(16, 16));
                b->setAutoDefault(false);
                b->setFocusPolicy(Qt::StrongFocus);
                if (spec.glyphRight) b->setLayoutDirection(Qt::RightToLeft);
                w = b;
                break;
            }
            case ControlKind::CheckBox: {
                auto* c = new platform::TCheckBox(text, parent);
                // Checked before Wire connects toggled, so the starting state does not run the
                // Scale command.
                c->setChecked(true);
                w = c;
                break;
            }
            case ControlKind::Label: {
                w = new platform::TLabel(text, parent);
                break;
            }
            case ControlKind::FileList: {
                auto* list = new platform::TFileListBox(parent);
                list->SetItemHeight(16);
                list->setAccessibleName(QStringLiteral("Picture list"));
                w = list;
                break;
            }
            case ControlKind::Image: {
                auto* image = new platform::TImage(parent);
                image->setAccessibleName(QStringLiteral("Picture"));
                w = image;
                break;
            }
            // The bars are tab stops while they show, so the keyboard alone can pan a
            // cropped picture: arrows, Page Up and Down, Home and End.
            case ControlKind::HScroll:
                w = new platform::TScrollBar(Qt::Horizontal, parent);
                w->setAccessibleName(QStringLiteral("Horizontal position of the picture"));
                w->setFocusPolicy(Qt::TabFocus);
                break;
            case ControlKind::VScroll:
                w = new platform::TScrollBar(Qt::Vertical, parent);
                w->setAccessibleName(QStringLiteral("Vertical position of the picture"));
                w->setFocusPolicy(Qt::TabFocus);
                break;
        }
        w->setObjectName(QString::fromLatin1(spec.name));
        // A label takes only the corner of its place and keeps its own size; the other kinds get
        // the whole rectangle.
        if (spec.kind == ControlKind::Label) {
            w->move(spec.place.topLeft());
        } else {
            w->setGeometry(spec.place);
        }
        if (*spec.hint) w->setToolTip(QString::fromLatin1(spec.hint));
        w->setEnabled(spec.enabled);
        // A child shows with its window unless it was hidden explicitly, so rows that start
        // invisible have to be hidden here.
        if (!spec.visible) w->hide();
        platform::SetAlign(w, spec.align);
        // Into the row's field, whose type the table is checked to make.
        std::visit(
            [&controls, w](auto field) {
                using Control = std::remove_pointer_t<std::remove_reference_t<decltype(controls.*field)>>;
                // static_cast does no check at run time, so a row whose kind disagreed with its
                // field would leave a wrongly typed pointer behind.
                controls.*field = static_cast<Control*>(w);
            },
            spec.field);
    }
    Label1->setBuddy(cFile);
    cFile->SetMaskQuietly(QString::fromLatin1(kDefaultMask));  // read at the first showing
    cFile->SetDescribe([this](const QByteArray& path) { return InformationOf(path); });
    iPic->SetStretch(true);

    dSave.Owner = this;
    dSave.Title = QStringLiteral("Save as");
    dSave.DefaultExt = SaveTypeOf(platform::PictureFormat::Bitmap).extension;
    dSave.Filter = SaveTypeOf(platform::PictureFormat::Bitmap).filter;
    dSave.OverwritePrompt = true;
    dSave.HideReadOnly = true;
    dSave.PathMustExist = true;

    dPath = new components::TBrowseForFolderDialog(this);
    dPath->setObjectName(QStringLiteral("dPath"));
    dPath->Title = QStringLiteral("Please Select the Folder where EverQuest is Installed:");
    dPath->Options = {components::bfoDriveOnly};

    zLim = new components::TFormSizeLimit(this);
    zLim->setObjectName(QStringLiteral("zLim"));
    zLim->SetActive(true);
    zLim->AutoTrack = false;
    zLim->SetMaxHeight(1200);
    zLim->SetMaxWidth(1600);
    zLim->SetMinHeight(480);
    zLim->SetMinWidth(640);
    zLim->Loaded();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (const MenuItemSpec& spec : PopupMenuItems()) {
        // Compared as std::string because == on two char pointers would compare addresses. A
        // separator gets a name and a field like the other items.
        QAction* a = std::string(spec.text) == "-" ? PopupMenu1->addSeparator()
                                                   : PopupMenu1->addAction(QString::fromLatin1(spec.text));
        a->setObjectName(QString::fromLatin1(spec.name));
        a->setCheckable(spec.checkable);
        a->setEnabled(spec.enabled);
        if (spec.shortcut) {
            a->setShortcut(QKeySequence(*spec.shortcut));
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);  // its key works with the menu closed
        }
        controls.*spec.field = a;
    }
    iPic->SetPopupMenu(PopupMenu1);
    cFile->setContextMenuPolicy(Qt::CustomContextMenu);

    // Tab order: the command column, the list, then the view and its buttons.
    const QList<QWidget*> order{xScale, bView, bEdit, bCopy, bMove, bDelete, bExit, cFile,
                                pHScroll, pVScroll, bFirst, bBack, bNext, bLast};
    // Each call puts one widget after the one before it, so the loop starts at 1: first bView
    // after xScale, at the end bLast after bNext.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    SetFocusHome(cFile);

    // Comes last because it needs the finished set of controls, with the alignment each row gave.
    platform::AlignChildren(this);
}

// The handlers run inside Guard because Qt does not support exceptions that travel through its
// event handling. Run brings its own Guard, so calls to it are not wrapped.
void TfMain::Wire() {
    OnResize = [this] {
        Guard([this] { FormResize(); });
        // Comes after FormResize and outside its Guard, so the gallery is placed even when
        // FormResize throws.
        gallery_->Place();
    };
    OnActivate = [this] { Guard([this] { FormActivate(); }); };
    OnClose = [this] { Guard([this] { FormClose(); }); };
    OnFirstShow = [this] {
        Guard([this] {
            // As late as can be and still before the window maps: the toolkit
            // sends this just before it asks the window system for that.
            SetDrawnAhead();
            // By now SetDrawnAhead has waited for the theme's lookup, so a box shown for a failed
            // read can use the icon theme.
            cFile->Reread();
        });
    };

    // Ties a button and its menu item to one command. The inner lambdas copy command, so the
    // connections stay good after Wire returns; the button goes to Run, the item to RunFromItem.
    const auto click = [this](QPushButton* b, QAction* item, Command command) {
        connect(b, &QPushButton::clicked, this, [this, command] { Run(command); });
        if (item) connect(item, &QAction::triggered, this, [this, command] { RunFromItem(command); });
    };
    click(bFirst, First1, Command::First);
    click(bBack, Back1, Command::Back);
    click(bNext, Next1, Command::Next);
    click(bLast, Last1, Command::Last);
    click(bView, View1, Command::View);
    click(bEdit, Edit1, Command::Edit);
    click(bCopy, Copyto1, Command::Copy);
    click(bMove, Moveto1, Command::Move);
    click(bDelete, Delete1, Command::Delete);
    click(bExit, nullptr, Command::Exit);
    connect(FollowNew1, &QAction::triggered, this, [this] { RunFromItem(Command::FollowNew); });
    connect(ChooseFolder1, &QAction::triggered, this, [this] { RunFromItem(Command::ChooseFolder); });
    connect(Gallery1, &QAction::triggered, this, [this] { RunFromItem(Command::Gallery); });
    connect(FileManager1, &QAction::triggered, this, [this] { RunFromItem(Command::ShowInFileManager); });

    // The check box's click handler runs whenever its state changes, by the
    // user or by code.
    connect(xScale, &QCheckBox::toggled, this, [this] { Run(Command::Scale); });
    cFile->OnChange = [this] {
        Status->ClearNote();  // the user's own choice of a picture is a command too
        Guard([this] { cFileChange(); });
    };

    pHScroll->OnChange = [this] { Guard([this] { pHScrollChange(); }); };
    pVScroll->OnChange = [this] { Guard([this] { pVScrollChange(); }); };
    // p goes on by reference, so a position the handler changes gets back to the caller.
    pHScroll->OnScroll = [this](platform::TScrollCode c, int& p) { Guard([&] { pHScrollScroll(c, p); }); };
    pVScroll->OnScroll = [this](platform::TScrollCode c, int& p) { Guard([&] { pVScrollScroll(c, p); }); };
    iPic->OnMouseDown = [this](Qt::MouseButton b, int x, int y) { Guard([&] { iPicMouseDown(b, x, y); }); };
    iPic->OnMouseMove = [this](int x, int y) { Guard([&] { iPicMouseMove(x, y); }); };
    iPic->OnMouseUp = [this](Qt::MouseButton b, int x, int y) { Guard([&] { iPicMouseUp(b, x, y); }); };
    iPic->OnMouseWheel = [this](QPoint d, Qt::KeyboardModifiers m) { Guard([&] { iPicMouseWheel(d, m); }); };
    cFile->OnDeleteKey = [this] { Run(Command::Delete); };
    WireViewerKeys();
    WireContextMenu();
    WireFullScreen();
    // Run uses zoom_ without a null check for the zoom commands, so it has to exist before the
    // first of them.
    zoom_ = std::make_unique<ZoomController>(Side());
}

// Returns true only when the command ran to its end. False means that a file command was refused
// during a batch or that the handler threw; a handler that returns early still counts as done.
bool TfMain::Run(Command command) {
    if (!KeepsWorkAhead(command)) LetAheadGo();
    // Cleared before the handler runs, so a note the handler leaves about its own result stays.
    Status->ClearNote();
    // Their controls are off meanwhile, but the list's Delete key is not a control.
    const bool fileCommand = command == Command::Copy || command == Command::Move || command == Command::Delete;
    if (fileCommand && batch_->RefusedWhileRunning()) return false;
    bool done = false;
    Guard([this, command, &done] {
        switch (command) {
            case Command::First: bFirstClick(); break;
            case Command::Back: bBackClick(); break;
            case Command::Next: bNextClick(); break;
            case Command::Last: bLastClick(); break;
            case Command::View: bViewClick(); break;
            case Command::Edit: bEditClick(); break;
            // True means the gallery has dealt with the command, and the handler for one picture
            // must not run as well. Move and Delete follow the same rule.
            case Command::Copy: if (!OnSeveralInGallery(command)) bCopyClick(); break;
            case Command::Move: if (!OnSeveralInGallery(command)) bMoveClick(); break;
            case Command::Delete: if (!OnSeveralInGallery(command)) bDeleteClick(); break;
            case Command::Exit: bExitClick(); break;
            case Command::Scale: xScaleClick(); break;
            case Command::CopyPicture: CopyPicture(); break;
            case Command::FullScreen: EnterFullScreen(); break;
            case Command::Slideshow: PlaySlideshow(); break;
            case Command::ShowInFileManager: ShowInFileManager(); break;
            // Qt flips a checkable action before it emits triggered, so isChecked() already gives
            // the new choice.
            case Command::FollowNew: settings::WriteFollowNew(FollowNew1->isChecked()); break;
            case Command::ChooseFolder: ChooseGameFolder(); break;
            case Command::ZoomIn: zoom_->Stepped(true); break;
            case Command::ZoomOut: zoom_->Stepped(false); break;
            case Command::ZoomOff: zoom_->Leave(); break;
            case Command::Gallery: gallery_->Shown() ? gallery_->Leave() : gallery_->Show(); break;
        }
        // Not reached when the switch throws, which is how the caller learns of a failure that
        // Guard has caught.
        done = true;
    });
    return done;
}

void TfMain::bExitClick() { close(); }

// The base class sees the event first. Once SetGlyphs has taken the lookup's result the future is
// no longer valid, and from then on a palette change redraws the icons in the new colours.
void TfMain::changeEvent(QEvent* e) {
    TForm::changeEvent(e);
    // While the theme's lookup runs the theme is its alone: the glyphs are
    // drawn with the palette of the moment they are set.
    if (e->type() == QEvent::PaletteChange && !start_.ThemedGlyphs().valid()) SetGlyphs();
}

// get() waits for work still under way and leaves the future invalid, so a second call changes
// nothing. That happens after a failed FormCreate: the constructor calls this, and the first
// showing calls it again.
void TfMain::SetDrawnAhead() {
    std::future<std::vector<QImage>>& iconImages = start_.ProgramIconImages();
    if (iconImages.valid()) setWindowIcon(resources::ProgramIcon(iconImages.get()));
    if (start_.ThemedGlyphs().valid()) SetGlyphs();
}

// The first call waits for the themed icons and takes them out of the future. Later calls find it
// invalid and go to the last loop, which asks Glyph without them.
void TfMain::SetGlyphs() {
    if (start_.ThemedGlyphs().valid()) {
        const resources::ThemedIcons themed = start_.ThemedGlyphs().get();
        for (auto [button, glyph] : glyphs_)
            button->setIcon(resources::Glyph(glyph, palette(), themed[std::size_t(glyph)]));
        return;
    }
    for (auto [button, glyph] : glyphs_) button->setIcon(resources::Glyph(glyph, palette()));
}

// iPic stretches its picture, so the control's own width can differ from the picture's.
int TfMain::PictureWidth() const { return iPic->PictureSize().width(); }
int TfMain::PictureHeight() const { return iPic->PictureSize().height(); }

// What the window routes to its controllers, and what tests ask of them.
bool TfMain::OnSeveralInGallery(Command command) {
    // No value means the command is not for several, and false sends Run on to the handler for one
    // picture. An empty list returns true with nothing done, as false would let that handler act
    // on a picture.
    const std::optional<std::vector<QByteArray>> names = gallery_->SeveralChosen();
    if (!names) return false;
    if (names->empty()) return true;
    // Run comes here only with Copy, Move or Delete, so what is not Delete is a transfer, and the
    // flag tells Move from Copy.
    if (command == Command::Delete)
        DeleteSeveral(*names);
    else
        TransferSeveral(*names, command == Command::Move);
    return true;
}

void TfMain::DeleteSeveral(const std::vector<QByteArray>& names) { batch_->Delete(names); }
void TfMain::TransferSeveral(const std::vector<QByteArray>& names, bool move) { batch_->Transfer(names, move); }
bool TfMain::SeveralRunning() const { return batch_->Running(); }
bool TfMain::GalleryShown() const { return gallery_->Shown(); }
std::vector<QByteArray> TfMain::GallerySelectedNames() const { return gallery_->SelectedNames(); }
platform::GalleryView* TfMain::GalleryForTests() const { return gallery_->ViewForTests(); }
platform::FilterField* TfMain::FilterForTests() const { return gallery_->FilterForTests(); }
QLabel* TfMain::SessionForTests() const { return gallery_->SessionForTests(); }
GalleryThumbs* TfMain::GalleryThumbsForTests() const { return gallery_->ThumbsForTests(); }
// Asks document_ and not start_, so a test sees the picture ahead that the document itself uses.
platform::PictureAhead& TfMain::AheadForTests() { return document_->Ahead(); }
platform::IdleTrim& TfMain::IdleTrimForTests() { return document_->Quiet(); }
void TfMain::SetCopyWriterForTests(std::unique_ptr<CopyWriter>&& writer) { copies_->UseWriterForTests(std::move(writer)); }
CopyWriter* TfMain::CopyWriterForTests() const { return copies_->WriterForTests(); }
std::optional<double> TfMain::ZoomForTests() const { return zoom_->Scale(); }
// The worker is moved from the test to batch_, as a unique_ptr cannot be copied; the caller's
// pointer is not to be used afterwards.
void TfMain::SetTransferWorkerForTests(std::unique_ptr<TransferWorker>&& worker) {
    batch_->UseWorkerForTests(std::move(worker));
}

}  // namespace main_window
