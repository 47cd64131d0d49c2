// Keys a viewer's user expects beyond the window's own accelerators: Left and
// Right step back and next wherever the focus is (a focused scroll bar keeps
// its arrows), and Ctrl+C copies the shown picture, as an image and as the
// file, for a chat, a browser or a file manager (which pastes it as a copy).
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>

#include "GalleryController.h"
#include "SeveralRules.h"
#include "TfMain.h"
#include "platform/system/PathBytes.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/RegionRules.h"

namespace main_window {

void TfMain::WireViewerKeys() {
    const auto shortcut = [this](const QKeySequence& keys, Command command) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, command] { Run(command); });
    };
    shortcut(QKeySequence(Qt::Key_Left), Command::Back);
    shortcut(QKeySequence(Qt::Key_Right), Command::Next);
    shortcut(QKeySequence::Copy, Command::CopyPicture);
    cFile->OnCopyKey = [this] { Run(Command::CopyPicture); };
    // A region chosen with Shift+drag: Escape lets it go, Shift+arrows move
    // its right and bottom edges. Escape is taken only while there is one.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    escape->setEnabled(false);
    connect(escape, &QShortcut::activated, this, [this] { iPic->SetRegion({}); });
    iPic->OnRegionChanged = [escape](QRect region) { escape->setEnabled(!region.isEmpty()); };
    const auto step = [this](Qt::Key key, int dx, int dy) {
        auto* s = new QShortcut(QKeySequence(Qt::SHIFT | key), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, dx, dy] {
            if (cFile->ItemIndex() < 0 || iPic->PictureSize().isEmpty()) return;
            iPic->SetRegion(platform::RegionStepped(iPic->Region(), dx, dy, iPic->PictureSize()));
        });
    };
    constexpr int kRegionStep = 10;
    step(Qt::Key_Right, kRegionStep, 0);
    step(Qt::Key_Left, -kRegionStep, 0);
    step(Qt::Key_Down, 0, kRegionStep);
    step(Qt::Key_Up, 0, -kRegionStep);
    // Dragged out of the window, an entry offers its file.
    cFile->DragUrl = [this](int row) { return platform::FileUrl(AbsolutePicturePath(row)); };
}

namespace {

// The files as a file manager pastes them: text/uri-list, and what GNOME's,
// Xfce's and MATE's file managers paste as a copy of the files themselves,
// where text/uri-list alone would give them their names.
void OfferFiles(QMimeData* copied, const QList<QUrl>& files) {
    copied->setUrls(files);
    QByteArray copies = "copy";
    for (const QUrl& file : files) copies += '\n' + file.toEncoded();
    copied->setData(QStringLiteral("x-special/gnome-copied-files"), copies);
}

}  // namespace

void TfMain::CopyPicture() {
    // Several thumbnails selected in the gallery: their files, with no one
    // picture to offer beside them.
    if (gallery_->Shown()) {
        gallery_->CurrentChanged();
        const std::vector<QByteArray> names = DistinctNames(gallery_->SelectedNames());
        if (names.size() > 1) {
            QList<QUrl> files;
            for (const QByteArray& name : names)
                files << platform::FileUrl(AbsolutePicDir() + name);
            auto* copied = new QMimeData;
            OfferFiles(copied, files);
            QApplication::clipboard()->setMimeData(copied);  // the clipboard owns it
            Status->ShowNote(QStringLiteral(" Copied %1 screenshots to the clipboard.").arg(names.size()));
            return;
        }
    }
    const int i = cFile->ItemIndex();
    if (i < 0 || iPic->Picture().isNull()) return;
    auto* copied = new QMimeData;
    if (const QRect region = iPic->Region(); !region.isEmpty()) {
        // A part of the picture has no file of its own to offer.
        copied->setImageData(iPic->Picture().copy(region));
        QApplication::clipboard()->setMimeData(copied);
        Status->ShowNote(QStringLiteral(" Copied ") + platform::RegionSizeText(region) + QStringLiteral(" of ") +
                         cFile->Item(i) + u'.');
        return;
    }
    copied->setImageData(iPic->Picture());
    OfferFiles(copied, {platform::FileUrl(AbsolutePicturePath(i))});
    QApplication::clipboard()->setMimeData(copied);  // the clipboard owns it
    Status->ShowNote(QStringLiteral(" Copied ") + cFile->Item(i) + QStringLiteral(" to the clipboard."));
}

}  // namespace main_window
