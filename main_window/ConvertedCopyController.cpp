// Copy to under a name that asks for another format (share.png, share.jpg).
// The picture is decoded from its file here, as it is to be shown (about a
// millisecond for a 4K screenshot), so a Delete or Move right after cannot
// take it from under the copy; its encode, which takes a second or more, is
// the copy writer's, and the window goes on meanwhile. Past half a second the
// status line says what is being written, and then what came of it.
#include "ConvertedCopyController.h"

#include <QFileInfo>
#include <QTimer>

#include "CopyWriter.h"
#include "ProgressDelay.h"
#include "SaveTypes.h"
#include "TfMainControls.h"
#include "WindowSide.h"
#include "platform/picture/PictureLoader.h"
#include "platform/system/FileStamp.h"
#include "platform/system/PathBytes.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/RegionRules.h"

namespace main_window {

using platform::Guard;

ConvertedCopyController::ConvertedCopyController(WindowSide& window) : window_(window) {}

ConvertedCopyController::~ConvertedCopyController() = default;

void ConvertedCopyController::CopyAs(int index, const QByteArray& target, platform::PictureFormat format,
                                     platform::CopySize size) {
    const TfMainControls& c = window_.Controls();
    const QString name = platform::PathForDisplay(QFileInfo(platform::PathFromBytes(target)).fileName());
    if (!platform::CanEncode(format)) {
        c.Status->ShowNote(QStringLiteral(" Nothing done: this system cannot write %1 pictures (the package "
                                        "qt6-image-formats-plugins adds WebP).")
                             .arg(SaveTypeOf(format).name),
                         platform::TStatusBar::Kind::Alert);
        return;
    }
    CopyWriter::Job job;
    const QByteArray source = window_.PicturePath(index);
    job.source = platform::StatusOf(source.constData());
    if (!job.source.stamp.Exists()) return;  // gone since: a failed copy, and silent as one
    // A file that does not decode ends the command with the loader's error, as showing it would.
    job.picture = platform::LoadPicture(source);
    // The region chosen over the shown picture, when there is one.
    bool cropped = false;
    if (const QRect region = c.iPic->Region(); !region.isEmpty() && index == c.cFile->ItemIndex() &&
                                               job.picture.size() == c.iPic->PictureSize()) {
        job.picture = job.picture.copy(region);
        cropped = true;
    }
    // Shrunk on the writer's thread, the region if there is one.
    job.size = platform::SizeOfCopy(job.picture.size(), size);
    const bool smaller = job.size != job.picture.size();
    // A whole bitmap no wider than asked is the file's own bytes, as at full size.
    if (format == platform::PictureFormat::Bitmap && !cropped && !smaller) {
        files::CopyFileTo(source, target, files::AsAnswered(target));
        return;
    }
    job.format = format;
    job.target = target;
    // Judged now: the encode takes a second or more, and the folder goes on.
    job.ifExists = files::AsAnswered(target);
    if (!writer_) UseWriter(std::make_unique<CopyWriter>());
    names_.push_back({name, smaller ? platform::RegionSizeText(QRect(QPoint(), job.size)) : QString()});
    writer_->Start(std::move(job));
    if (!progressShown_ && !progress_->isActive()) progress_->start(kProgressAfterMs);
}

void ConvertedCopyController::ShowProgress() {
    if (names_.empty()) return;
    progressShown_ = true;
    window_.Controls().Status->ShowNote(QStringLiteral(" Writing ") + names_.front().name + QStringLiteral(" ..."));
}

void ConvertedCopyController::Written(bool ok) {
    if (names_.empty()) return;
    const InHand copy = names_.front();
    const QString& name = copy.name;
    names_.pop_front();
    if (!names_.empty()) {
        if (progressShown_) ShowProgress();
        return;
    }
    progress_->stop();
    platform::TStatusBar* Status = window_.Controls().Status;
    // A smaller copy says the size it was written at, however quick.
    if (ok && !copy.size.isEmpty()) {
        progressShown_ = false;
        Status->ShowNote(QStringLiteral(" Copied ") + name + QStringLiteral(" as ") + copy.size + u'.');
        return;
    }
    // The line that said a copy was being written says how it ended; a quick
    // copy, like the byte copy, says nothing.
    if (!progressShown_) return;
    progressShown_ = false;
    if (ok) {
        Status->ShowNote(QStringLiteral(" Wrote ") + name + u'.');
    } else {
        Status->ShowNote(QStringLiteral(" Nothing written: ") + name + QStringLiteral(" could not be written."),
                         platform::TStatusBar::Kind::Alert);
    }
}

void ConvertedCopyController::UseWriterForTests(std::unique_ptr<CopyWriter>&& writer) { UseWriter(std::move(writer)); }

void ConvertedCopyController::UseWriter(std::unique_ptr<CopyWriter>&& writer) {
    writer_ = std::move(writer);
    connect(writer_.get(), &CopyWriter::Written, this, [this](const QByteArray&, bool ok) { Guard([&] { Written(ok); }); });
    if (progress_ == nullptr) {
        progress_ = new QTimer(&window_.Window());
        progress_->setSingleShot(true);
        connect(progress_, &QTimer::timeout, this, [this] { Guard([this] { ShowProgress(); }); });
    }
}

}  // namespace main_window
