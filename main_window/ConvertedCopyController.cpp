// Copy to under a name that asks for another format (share.png, share.jpg).
// The picture is decoded from its file here, as it is to be shown (about a
// millisecond for a 4K screenshot), so a Delete or Move right after cannot
// take it from under the copy; its encode, which takes a second or more, is
// the copy writer's, and the window goes on meanwhile. Past half a second the
// status line says what is being written, and then what came of it.
#include <QFileInfo>
#include <sys/stat.h>

#include "TfMain.h"
#include "platform/picture/PictureLoader.h"
#include "platform/system/PathBytes.h"
#include "platform/widgets/Application.h"

namespace main_window {

using platform::Guard;

namespace {

constexpr int kProgressAfterMs = 500;

QString FormatName(platform::PictureFormat format) {
    switch (format) {
        case platform::PictureFormat::Png: return QStringLiteral("PNG");
        case platform::PictureFormat::Jpeg: return QStringLiteral("JPEG");
        case platform::PictureFormat::Webp: return QStringLiteral("WebP");
        case platform::PictureFormat::Bitmap: break;
    }
    return QStringLiteral("bitmap");
}

}  // namespace

void TfMain::CopyAs(int index, const QByteArray& target, platform::PictureFormat format) {
    const QString name = platform::PathForDisplay(QFileInfo(platform::PathFromBytes(target)).fileName());
    if (!platform::CanEncode(format)) {
        Status->ShowNote(QStringLiteral(" Nothing done: this system cannot write %1 pictures (the package "
                                        "qt6-image-formats-plugins adds WebP).")
                             .arg(FormatName(format)),
                         platform::TStatusBar::Kind::Alert);
        return;
    }
    CopyWriter::Job job;
    const QByteArray source = PicturePath(index);
    if (::stat(source.constData(), &job.source) != 0) return;  // gone since: a failed copy, and silent as one
    // A file that does not decode ends the command with the loader's error, as showing it would.
    job.picture = platform::LoadPicture(source);
    // The region chosen over the shown picture, when there is one.
    if (const QRect region = iPic->Region(); !region.isEmpty() && index == cFile->ItemIndex() &&
                                             job.picture.size() == iPic->Picture().size()) {
        job.picture = job.picture.copy(region);
    }
    job.format = format;
    job.target = target;
    // Judged now: the encode takes a second or more, and the folder goes on.
    job.ifExists = game::AsAnswered(target);
    if (!FCopies) UseCopyWriter({});
    FCopyNames.push_back(name);
    FCopies->Start(std::move(job));
    if (!FCopyProgressShown && !FCopyProgress->isActive()) FCopyProgress->start(kProgressAfterMs);
}

void TfMain::ShowCopyProgress() {
    if (FCopyNames.empty()) return;
    FCopyProgressShown = true;
    Status->ShowNote(QStringLiteral(" Writing ") + FCopyNames.front() + QStringLiteral(" ..."));
}

void TfMain::CopyWritten(bool ok) {
    if (FCopyNames.empty()) return;
    const QString name = FCopyNames.front();
    FCopyNames.pop_front();
    if (!FCopyNames.empty()) {
        if (FCopyProgressShown) ShowCopyProgress();
        return;
    }
    FCopyProgress->stop();
    // The line that said a copy was being written says how it ended; a quick
    // copy, like the byte copy, says nothing.
    if (!FCopyProgressShown) return;
    FCopyProgressShown = false;
    if (ok) {
        Status->ShowNote(QStringLiteral(" Wrote ") + name + u'.');
    } else {
        Status->ShowNote(QStringLiteral(" Nothing written: ") + name + QStringLiteral(" could not be written."),
                         platform::TStatusBar::Kind::Alert);
    }
}

void TfMain::UseCopyWriter(CopyWriter::Write write) {
    FCopies = std::make_unique<CopyWriter>(std::move(write));
    connect(FCopies.get(), &CopyWriter::Written, this, [this](const QByteArray&, bool ok) { Guard([&] { CopyWritten(ok); }); });
    if (FCopyProgress == nullptr) {
        FCopyProgress = new QTimer(this);
        FCopyProgress->setSingleShot(true);
        connect(FCopyProgress, &QTimer::timeout, this, [this] { Guard([this] { ShowCopyProgress(); }); });
    }
}

}  // namespace main_window
