// Beyond the window's design: F11 (or a double click on the picture) shows
// the picture alone on black, filling the screen, and steps through the list
// from there; Escape or F11 comes back to the window as it was. F5 plays the
// folder there as a slideshow from the picture shown, at the pace the user
// last set (SlideSeconds); the list's own steps carry it, so screenshots that
// arrive meanwhile are stepped into as any entry is.
#include <QShortcut>
#include <algorithm>

#include "TfMain.h"
#include "platform/widgets/FullScreenView.h"
#include "platform/picture/PictureFacts.h"
#include "platform/widgets/Application.h"
#include "settings/SettingsAccess.h"
#include "settings/SettingsLayout.h"

namespace main_window {

namespace {

Command CommandOf(platform::FullScreenView::Step step) {
    return step == platform::FullScreenView::Step::First  ? Command::First
           : step == platform::FullScreenView::Step::Back ? Command::Back
           : step == platform::FullScreenView::Step::Next ? Command::Next
                                                           : Command::Last;
}

}  // namespace

void TfMain::WireFullScreen() {
    auto* f11 = new QShortcut(QKeySequence(Qt::Key_F11), this);
    f11->setContext(Qt::WindowShortcut);
    connect(f11, &QShortcut::activated, this, [this] { Run(Command::FullScreen); });
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, [this] { Run(Command::Slideshow); });
    iPic->OnDoubleClick = [this] { Run(Command::FullScreen); };
}

void TfMain::EnterFullScreen() {
    const int i = cFile->ItemIndex();
    if (i < 0 || iPic->Picture().isNull()) return;
    if (!fullScreen_) {
        fullScreen_ = std::make_unique<platform::FullScreenView>();
        fullScreen_->OnStep = [this](platform::FullScreenView::Step step) { StepInFullScreen(CommandOf(step)); };
        fullScreen_->OnPlay = [this] { Run(Command::Slideshow); };
        fullScreen_->OnPlayStep = [this] {
            // The end is the list's end as it is now: one that arrived while
            // the last picture showed is stepped into.
            if (!StepTarget(Step::Next, cFile->ItemIndex(), cFile->Count())) return false;
            return StepInFullScreen(Command::Next);
        };
        fullScreen_->OnPlayLonger = [this](int by) {
            const int seconds = std::clamp(int(std::chrono::duration_cast<std::chrono::seconds>(
                                               fullScreen_->PlayInterval()).count()) + by,
                                           settings::kFewestSlideSeconds, settings::kMostSlideSeconds);
            settings::WriteSlideSeconds(seconds);
            fullScreen_->Play(seconds);
        };
        fullScreen_->Describe = [this] {
            const int shown = cFile->ItemIndex();
            return shown < 0 ? QString() : InformationOf(PicturePath(shown));
        };
        // One region, the window's: Ctrl+C and Copy to there take what was chosen here.
        fullScreen_->OnRegionChanged = [this](QRect region) { iPic->SetRegion(region); };
        fullScreen_->OnCopy = [this] { Run(Command::CopyPicture); };
        fullScreen_->OnLeave = [this] {
            activateWindow();
            raise();
        };
    }
    ShowInFullScreen();
}

bool TfMain::StepInFullScreen(Command step) {
    // The window's own commands, with their rules and their errors; a
    // picture that could not be shown is not shown here either.
    if (!Run(step)) return false;
    bool shown = false;
    platform::Guard([this, &shown] {
        ShowInFullScreen();
        shown = true;
    });
    return shown;
}

void TfMain::PlaySlideshow() {
    EnterFullScreen();
    if (fullScreen_ && fullScreen_->isVisible()) fullScreen_->Play(settings::ReadSlideSeconds());
}

void TfMain::ShowInFullScreen() {
    const int i = cFile->ItemIndex();
    if (i < 0) return;
    fullScreen_->Show(iPic->Picture(), cFile->Item(i));
    fullScreen_->SetRegion(iPic->Region());
}

bool TfMain::FullScreenShown() const { return fullScreen_ && fullScreen_->isVisible(); }

}  // namespace main_window
