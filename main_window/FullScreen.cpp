// Beyond the window's design: F11 (or a double click on the picture) shows
// the picture alone on black, filling the screen, and steps through the list
// from there; Escape or F11 comes back to the window as it was.
#include <QShortcut>

#include "TfMain.h"
#include "platform/picture/PictureFacts.h"
#include "platform/widgets/Application.h"

namespace main_window {

void TfMain::WireFullScreen() {
    auto* f11 = new QShortcut(QKeySequence(Qt::Key_F11), this);
    f11->setContext(Qt::WindowShortcut);
    connect(f11, &QShortcut::activated, this, [this] { Run(Command::FullScreen); });
    iPic->OnDoubleClick = [this] { Run(Command::FullScreen); };
}

void TfMain::EnterFullScreen() {
    const int i = cFile->ItemIndex();
    if (i < 0 || iPic->Picture().isNull()) return;
    if (!FFullScreen) {
        FFullScreen = std::make_unique<platform::TFullScreenView>();
        FFullScreen->OnStep = [this](platform::TFullScreenView::Step step) {
            // The window's own commands, with their rules and their errors; a
            // picture that could not be shown is not shown here either.
            const Command command = step == platform::TFullScreenView::Step::First  ? Command::First
                                    : step == platform::TFullScreenView::Step::Back ? Command::Back
                                    : step == platform::TFullScreenView::Step::Next ? Command::Next
                                                                                    : Command::Last;
            if (Run(command)) platform::Guard([this] { ShowInFullScreen(); });
        };
        FFullScreen->Describe = [this] {
            const int shown = cFile->ItemIndex();
            return shown < 0 ? QString() : InformationOf(PicturePath(shown));
        };
        // One region, the window's: Ctrl+C and Copy to there take what was chosen here.
        FFullScreen->OnRegionChanged = [this](QRect region) { iPic->SetRegion(region); };
        FFullScreen->OnCopy = [this] { Run(Command::CopyPicture); };
        FFullScreen->OnLeave = [this] {
            activateWindow();
            raise();
        };
    }
    ShowInFullScreen();
}

void TfMain::ShowInFullScreen() {
    const int i = cFile->ItemIndex();
    if (i < 0) return;
    FFullScreen->Show(iPic->Picture(), cFile->Item(i));
    FFullScreen->SetRegion(iPic->Region());
}

}  // namespace main_window
