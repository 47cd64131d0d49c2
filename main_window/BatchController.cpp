// Delete, Copy to and Move to on several screenshots at once, as a view that
// selects several asks for them. One question for them all; then each file
// is acted on as the one selected would be, looked at as its turn comes.
// Deletes, copies and moves go on the transfer worker's thread, one file at a
// time, so the window stays usable (ten thousand files into the Trash take
// seconds), a Cancel stops between two files, and a name that is taken by a
// copy or move is asked about (the save dialog for that one file: Cancel
// there lets that file go and the rest go on; the progress's Cancel stops
// them all).
#include "BatchController.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>

#include "ProgressDelay.h"
#include "SaveTypes.h"
#include "TfMainControls.h"
#include "TransferWorker.h"
#include "WindowSide.h"
#include "files/FileTransfer.h"
#include "platform/desktop/Trash.h"
#include "platform/system/FileStamp.h"
#include "platform/system/PathBytes.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "settings/SettingsAccess.h"

namespace main_window {

using platform::Guard;

namespace {

// For the status line and the progress: one line, whatever the bytes.
QString Shown(const QByteArray& name) { return platform::PathForDisplay(platform::PathFromBytes(name)); }

QString Counted(const std::vector<QByteArray>& names) {
    return names.size() == 1 ? platform::NameForDisplay(names.front())
                             : QStringLiteral("%1 screenshots").arg(names.size());
}

bool SameFolder(const QByteArray& a, const QByteArray& b) {
    return platform::StampOf(a.constData()).SameFile(platform::StampOf(b.constData()));
}

// A bitmap copied is the file as it is: nothing to say about its format.
QString FormatNote(platform::PictureFormat format) {
    if (format == platform::PictureFormat::Bitmap) return {};
    return QStringLiteral(" as ") + SaveTypeOf(format).name;
}

// The target for the batch's next name, going to the folder to: asked for
// when the name is taken; false when the user let that one go.
bool ChooseTarget(QWidget* owner, const QByteArray& to, const QByteArray& name, TransferWorker::Job& job) {
    // A dangling link or a folder is a name taken as much as a file is.
    if (files::AsAnswered(job.target) == files::IfTargetExists::Fail) return true;
    platform::SaveRequest ask;
    ask.owner = owner;
    ask.title = job.move ? QStringLiteral("Move to") : QStringLiteral("Copy to");
    const QByteArray proposed = NameAs(name, job.format);
    ask.fileName = platform::NameForDisplay(proposed);
    ask.initialDir = platform::PathFromBytes(to);
    const SaveType type = SaveTypeOf(job.format);
    ask.filter = type.filter;
    ask.defaultExt = type.extension;
    // The dialog asks again before the name chosen is replaced.
    const std::optional<QString> chosen = platform::Dialogs().Save(ask);
    if (!chosen) return false;
    const QString folder = QFileInfo(*chosen).absolutePath();
    // A name left as proposed is the bytes it was made of, which its shown text may not spell.
    job.target = QFileInfo(*chosen).fileName() == ask.fileName ? platform::PathToBytes(folder) + '/' + proposed
                                                                 : platform::PathToBytes(*chosen);
    if (!job.move) job.format = platform::FormatForName(platform::BytesView(job.target));
    // Replaced only where the user said so; a name free now is never one another program's file takes.
    job.ifExists = files::AsAnswered(job.target);
    return true;
}

void Count(Tally& tally, TransferWorker::Outcome outcome) {
    switch (outcome) {
        case TransferWorker::Outcome::Done: ++tally.done; break;
        case TransferWorker::Outcome::NotAFile: ++tally.gone; break;
        case TransferWorker::Outcome::Failed: ++tally.failed; break;
        case TransferWorker::Outcome::Kept: ++tally.kept; break;
        case TransferWorker::Outcome::Changed: ++tally.changed; break;
        case TransferWorker::Outcome::ForGood:
            ++tally.done;
            ++tally.forGood;
            break;
        case TransferWorker::Outcome::NoTrash: ++tally.noTrash; break;
    }
}

}  // namespace

BatchController::BatchController(WindowSide& window) : window_(window) {}

BatchController::~BatchController() = default;

bool BatchController::RefusedWhileRunning() {
    if (!batch_) return false;
    window_.Controls().Status->ShowNote(
        batch_->trash ? QStringLiteral(" Nothing done: a delete of several screenshots is still under way.")
                      : QStringLiteral(" Nothing done: a copy or move of several screenshots is still under way."),
        platform::TStatusBar::Kind::Alert);
    return true;
}

void BatchController::RereadKeeping(const QByteArray& selected) {
    const platform::TFileListBox* cFile = window_.Controls().cFile;
    window_.RereadThenSelect([&] {
        if (selected.isEmpty()) return -1;
        const int place = cFile->PlaceOf(platform::BytesView(selected));
        return place < cFile->Count() ? place : cFile->Count() - 1;
    });
}

void BatchController::Command(const std::vector<QByteArray>& names,
                              const std::function<void(const std::vector<QByteArray>&)>& askThenStart) {
    // As every command: the work ahead goes, and so does the last note.
    window_.LetAheadGo();
    window_.Controls().Status->ClearNote();
    Guard([&] {
        const std::vector<QByteArray> distinct = DistinctNames(names);
        if (distinct.empty() || RefusedWhileRunning()) return;
        askThenStart(distinct);
    });
    // An error that ended the batch between two files ends it here too.
    if (batch_ && !batch_->inHand) Guard([this] { End(); });
}

void BatchController::Delete(const std::vector<QByteArray>& names) {
    Command(names, [this](const std::vector<QByteArray>& distinct) {
        const QByteArray folder = window_.PicDir();
        // They all lie in the picture folder (a link is trashed as itself), so
        // the first file's disk is theirs.
        bool forGood = false;
        for (const QByteArray& name : distinct) {
            if (!platform::IsFileCommandTarget(folder, name)) continue;
            forGood = !platform::HasTrash(folder + name);
            break;
        }
        if (!window_.DeleteConfirmed(Counted(distinct), distinct.size(), forGood)) return;
        Several batch;
        batch.names = distinct;
        batch.from = folder;
        batch.trash = true;
        batch.forGood = forGood;
        batch.tally.asked = int(distinct.size());
        Start(std::move(batch));
    });
}

void BatchController::Start(Several batch) {
    if (!worker_) UseWorker(std::make_unique<TransferWorker>());
    batch_ = std::move(batch);
    window_.UpdateCommands(CommandGroup::All);
    timer_->start(kProgressAfterMs);
    SendNext();
}

void BatchController::Transfer(const std::vector<QByteArray>& names, bool move) {
    Command(names, [this, move](const std::vector<QByteArray>& distinct) {
        TfMainControls& c = window_.Controls();
        platform::FolderRequest ask;
        ask.owner = &window_.Window();
        ask.title = (move ? QStringLiteral("Move %1 to the folder:") : QStringLiteral("Copy %1 to the folder:"))
                        .arg(Counted(distinct));
        // Where the last copy or move went, as the save dialog opens.
        ask.startFolder = c.dSave.InitialDir;
        platform::KindChoice as;
        if (!move) {
            as.label = QStringLiteral("Copy &as:");
            for (const CopyKind& kind : CopyKinds()) as.kinds << QString::fromLatin1(kind.label);
            as.size = CopySizeChoice(settings::ReadCopySize());
        }
        const std::optional<platform::PickedFolder> picked = platform::Dialogs().PickFolderAndKind(ask, as);
        if (!picked) return;
        c.dSave.InitialDir = picked->folder;
        Several batch;
        batch.names = distinct;
        batch.from = window_.PicDir();
        batch.to = platform::PathToBytes(picked->folder);
        if (!batch.to.endsWith('/')) batch.to += '/';
        batch.move = move;
        if (!move && picked->kind > 0 && std::size_t(picked->kind) < CopyKinds().size())
            batch.format = CopyKinds()[std::size_t(picked->kind)].format;
        if (!move) {
            batch.size = ChosenCopySize(picked->size);
            settings::WriteCopySize(batch.size);
        }
        batch.as = FormatNote(batch.format) + CopySizeNote(batch.size);
        batch.tally.asked = int(distinct.size());
        if (move && SameFolder(batch.from, batch.to)) {
            c.Status->ShowNote(QStringLiteral(" Nothing done: the screenshots are in that folder already."),
                               platform::TStatusBar::Kind::Alert);
            return;
        }
        Start(std::move(batch));
    });
}

void BatchController::SendNext() {
    Several& batch = *batch_;
    while (!batch.tally.stopped && batch.next < batch.names.size()) {
        const QByteArray name = batch.names[batch.next++];
        if (!platform::IsFileCommandTarget(batch.from, name)) {
            ++batch.tally.gone;  // gone already: nothing to ask about
            continue;
        }
        TransferWorker::Job job;
        job.folder = batch.from;
        job.name = name;
        job.move = batch.move;
        job.trash = batch.trash;
        job.ifNoTrash = batch.forGood ? files::IfNoTrash::RemoveForGood : files::IfNoTrash::Keep;
        job.format = batch.format;
        job.size = batch.size;
        if (!batch.trash) job.target = batch.to + NameAs(name, batch.format);
        if (!batch.trash && !ChooseTarget(&window_.Window(), batch.to, name, job)) {
            ++batch.tally.declined;
            continue;
        }
        batch.current = Shown(name);
        UpdateProgress();
        batch.inHand = true;
        worker_->Start(std::move(job));
        return;
    }
    End();
}

void BatchController::End() {
    const Several batch = std::move(*batch_);
    batch_.reset();
    timer_->stop();
    if (progress_) {
        // Hidden, not closed: a close would say Cancel.
        progress_->hide();
        progress_->deleteLater();
    }
    window_.UpdateCommands(CommandGroup::All);
    TfMainControls& c = window_.Controls();
    // As after the Move or Delete of one: the list read again, whatever came of it.
    if (batch.move || batch.trash) RereadKeeping(c.cFile->ItemName(c.cFile->ItemIndex()));
    const SeveralVerb verb = batch.trash ? SeveralVerb::Delete : batch.move ? SeveralVerb::Move : SeveralVerb::Copy;
    const Note note = TallyNote(verb, batch.tally, batch.as);
    c.Status->ShowNote(note.text, note.alert ? platform::TStatusBar::Kind::Alert : platform::TStatusBar::Kind::Message);
}

void BatchController::ShowProgress() {
    if (!batch_ || progress_) return;
    auto* progress = new QProgressDialog(&window_.Window());
    progress->setObjectName(QStringLiteral("severalProgress"));
    progress->setWindowTitle(batch_->trash  ? QStringLiteral("Delete")
                             : batch_->move ? QStringLiteral("Move to")
                                            : QStringLiteral("Copy to"));
    // Names come from outside: shown as they are, never as markup.
    auto* label = new QLabel(progress);
    label->setTextFormat(Qt::PlainText);
    progress->setLabel(label);
    progress->setCancelButtonText(QStringLiteral("Cancel"));
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(0);
    progress->setRange(0, int(batch_->names.size()));
    connect(progress, &QProgressDialog::canceled, this, [this] {
        if (!batch_) return;
        batch_->tally.stopped = true;
        UpdateProgress();
    });
    progress_ = progress;
    UpdateProgress();
    progress->show();
}

void BatchController::UpdateProgress() {
    if (!progress_ || !batch_) return;
    const Several& batch = *batch_;
    const QString doing = batch.trash  ? QStringLiteral("Deleting")
                          : batch.move ? QStringLiteral("Moving")
                                       : QStringLiteral("Copying");
    progress_->setLabelText(batch.tally.stopped
                                       ? QStringLiteral("Stopping once %1 is done.").arg(batch.current)
                                       : QStringLiteral("%1 %2 (%3 of %4)")
                                             .arg(doing, batch.current)
                                             .arg(batch.next)
                                             .arg(batch.names.size()));
    progress_->setValue(int(batch.next) - 1);
}

void BatchController::UseWorkerForTests(std::unique_ptr<TransferWorker>&& worker) { UseWorker(std::move(worker)); }

void BatchController::UseWorker(std::unique_ptr<TransferWorker>&& worker) {
    worker_ = std::move(worker);
    connect(worker_.get(), &TransferWorker::Finished, this, [this](TransferWorker::Outcome outcome) {
        Guard([&] {
            if (!batch_) return;
            batch_->inHand = false;
            Count(batch_->tally, outcome);
            SendNext();
        });
        if (batch_ && !batch_->inHand) Guard([this] { End(); });
    });
    if (timer_ == nullptr) {
        timer_ = new QTimer(&window_.Window());
        timer_->setObjectName(QStringLiteral("severalProgressTimer"));
        timer_->setSingleShot(true);
        // A coarse timer may fire a twentieth early: the progress is for work past half a second.
        timer_->setTimerType(Qt::PreciseTimer);
        connect(timer_, &QTimer::timeout, this, [this] { Guard([this] { ShowProgress(); }); });
    }
}

}  // namespace main_window
