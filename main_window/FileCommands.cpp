// Delete, Copy to, Move to and Edit on the selected picture. Every command
// acts on the name's bytes as the folder listing gave them; only the
// questions show it decoded.
#include <QFile>
#include <QFileInfo>

#include "ConvertedCopyController.h"
#include "GalleryController.h"
#include "SaveTypes.h"
#include "SeveralRules.h"
#include "TfMain.h"
#include "files/FileTransfer.h"
#include "game/ShellRun.h"
#include "platform/desktop/FileManager.h"
#include "platform/desktop/Trash.h"
#include "platform/picture/PictureWriter.h"
#include "platform/system/PathBytes.h"
#include "platform/widgets/Dialogs.h"
#include "settings/SettingsAccess.h"

namespace main_window {

void TfMain::RereadAndSelect(int index) {
    RereadThenSelect([this, index] { return index < cFile->Count() ? index : cFile->Count() - 1; });
}

void TfMain::RereadThenSelect(const std::function<int()>& choose) {
    // The re-read disables every picture command for a moment; the control
    // that held the focus keeps it, unless it stays disabled.
    QWidget* held = focusWidget();
    cFile->Reread();
    cFile->SetItemIndex(choose());
    cFileChange();
    if (held != nullptr && held != focusWidget()) (held->isEnabled() ? held : cFile)->setFocus(Qt::OtherFocusReason);
}

bool TfMain::IsPictureFile(int index) {
    if (platform::IsFileCommandTarget(FPicDir, cFile->ItemName(index)))
        return true;
    Status->ShowNote(QStringLiteral(" Nothing done: the selected entry is not a file in the picture folder."),
                     platform::TStatusBar::Kind::Alert);
    return false;
}

bool TfMain::DeleteConfirmed(const QString& what, std::size_t count, bool forGood) {
    platform::MessageRequest ask;
    ask.owner = this;
    ask.caption = QStringLiteral("Confirm");
    ask.text = QStringLiteral("Delete ") + what + u'?';
    if (forGood)
        ask.text += count == 1 ? QStringLiteral("\n\nThis disk has no Trash: the file will be removed for good.")
                               : QStringLiteral("\n\nThis disk has no Trash: the files will be removed for good.");
    ask.icon = platform::MessageIcon::Question;
    ask.buttons = {platform::MessageButton::Yes, platform::MessageButton::No};
    ask.defaultButton = platform::MessageButton::Yes;
    ask.escapeButton = platform::MessageButton::No;
    ask.centreOnScreen = true;
    return platform::Dialogs().Message(ask) == platform::MessageButton::Yes;
}

void TfMain::bDeleteClick() {
    const int i = cFile->ItemIndex();
    if (i < 0 || !IsPictureFile(i)) return;
    // Asked before the question: a disk without a Trash is said before anything goes.
    const bool forGood = !platform::HasTrash(PicturePath(i));
    if (!DeleteConfirmed(cFile->Item(i), 1, forGood)) return;
    // The box waited for the user and the live list went on: the selection is
    // still the same name, perhaps at another place, perhaps no file now.
    const int now = cFile->ItemIndex();
    // Into the Trash: a confirmed delete stays undoable.
    files::TrashOutcome outcome = files::TrashOutcome::Failed;
    QString name;
    if (IsPictureFile(now)) {
        name = platform::NameForDisplay(cFile->ItemName(now));
        outcome = files::TrashFile(PicturePath(now), forGood ? files::IfNoTrash::RemoveForGood : files::IfNoTrash::Keep);
    }
    RereadAndSelect(now);
    if (outcome == files::TrashOutcome::RemovedForGood)
        Status->ShowNote(QStringLiteral(" Deleted ") + name + QStringLiteral(" for good: its disk has no Trash."));
    else if (outcome == files::TrashOutcome::KeptNoTrash)
        Status->ShowNote(QStringLiteral(" Nothing deleted: the disk of ") + name +
                             QStringLiteral(" has no Trash after all. Delete again to remove it for good."),
                         platform::TStatusBar::Kind::Alert);
}

QByteArray TfMain::ChooseTarget(const QString& title, int index) {
    dSave.Title = title;
    dSave.FileName = cFile->Item(index);
    if (!dSave.Execute()) return {};
    const QFileInfo chosen(dSave.FileName);
    // The next copy or move starts where this one went.
    dSave.InitialDir = chosen.absolutePath();
    // A name the user left as proposed is the source's own bytes, which the
    // shown text may not spell (a name that is not valid text).
    const QByteArray folder = QFile::encodeName(chosen.absolutePath());
    if (chosen.fileName() == cFile->Item(index)) return folder + '/' + cFile->ItemName(index);
    return QFile::encodeName(dSave.FileName);
}

QByteArray TfMain::ChooseCopyTarget(int index, platform::CopySize& size) {
    // Move to carries the file itself, and keeps the bitmaps' filter alone, and no size.
    const QString bitmaps = dSave.Filter;
    dSave.Filter = CopyToFilter();
    dSave.Sizes = CopySizeChoice(settings::ReadCopySize());
    const QByteArray target = ChooseTarget(QStringLiteral("Copy to"), index);
    dSave.Sizes = {};
    dSave.Filter = bitmaps;
    if (!target.isEmpty()) {
        size = ChosenCopySize(dSave.Size);
        settings::WriteCopySize(size);
    }
    return target;
}

void TfMain::bCopyClick() {
    const int i = cFile->ItemIndex();
    if (i < 0 || !IsPictureFile(i)) return;
    platform::CopySize size;
    const QByteArray target = ChooseCopyTarget(i, size);
    if (target.isEmpty()) return;
    const int now = cFile->ItemIndex();  // the same name, as after Delete's question
    if (!IsPictureFile(now)) return;
    // A name that asks for another format gets it; any other stays the copy of the bytes.
    const auto format = platform::FormatForName(std::string_view(target.constData(), std::size_t(target.size())));
    // A region is a new picture, a bitmap too: never the file's bytes; so is a smaller copy.
    if (format == platform::PictureFormat::Bitmap && iPic->Region().isEmpty() && size == platform::CopySize{}) {
        files::CopyFileTo(PicturePath(now), target, files::AsAnswered(target));
    } else {
        copies_->CopyAs(now, target, format, size);
    }
}

void TfMain::bMoveClick() {
    const int i = cFile->ItemIndex();
    if (i < 0 || !IsPictureFile(i)) return;
    const QByteArray target = ChooseTarget(QStringLiteral("Move to"), i);
    if (target.isEmpty()) return;
    const int now = cFile->ItemIndex();  // the same name, as after Delete's question
    files::MoveResult moved = files::MoveResult::NotCopied;
    QString name;
    if (IsPictureFile(now)) {
        name = platform::NameForDisplay(cFile->ItemName(now));
        moved = files::MoveFileTo(PicturePath(now), target, files::AsAnswered(target));
    }
    RereadAndSelect(now);
    // Newer content than was copied stays, and is said: the user asked for
    // this file to go, and it did not. (A source that cannot be removed stays
    // listed beside its copy, silently, as ever.)
    if (moved == files::MoveResult::SourceChanged)
        Status->ShowNote(QStringLiteral(" ") + name +
                             QStringLiteral(" stays in the picture folder: another program wrote it during the move."),
                         platform::TStatusBar::Kind::Alert);
}

void TfMain::bEditClick() {
    const int i = cFile->ItemIndex();
    if (i < 0 || !IsPictureFile(i)) return;
    // The editor runs in FPicDir, so a relative path would name another file there.
    game::ShellRun(QStringLiteral("edit"), AbsolutePicturePath(i), platform::PathFromBytes(FPicDir));
}

// Beyond the window's design: the context menu's "Show in File Manager" asks
// the desktop's file manager to show the entry (the gallery's selection,
// there) in its folder; where none answers, the folder is opened as the
// desktop opens folders, and where that fails too the status line says so.
void TfMain::ShowInFileManager() {
    std::vector<QByteArray> files;
    const QByteArray folder = AbsolutePicDir();
    for (const QByteArray& name : gallery_->SelectedNames())
        if (platform::IsFileCommandTarget(FPicDir, name))
            files.push_back(folder + name);
    if (files.empty()) {
        if (cFile->ItemIndex() >= 0) IsPictureFile(cFile->ItemIndex());  // says why not
        return;
    }
    const QString what = files.size() == 1 ? platform::PathForDisplay(platform::PathFromBytes(files.front().mid(folder.size())))
                                           : QString::number(files.size()) + QStringLiteral(" screenshots");
    platform::ShowInFileManager(files, folder, this, [this, what](platform::ShownIn shown) {
        if (shown == platform::ShownIn::Folder)
            Status->ShowNote(QStringLiteral(" No file manager answered: the picture folder was opened instead."));
        if (shown == platform::ShownIn::Nothing)
            Status->ShowNote(QStringLiteral(" No file manager, and nothing to open the folder with, to show ") + what +
                                 u'.',
                             platform::TStatusBar::Kind::Alert);
    });
}

}  // namespace main_window
