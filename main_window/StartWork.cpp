#include "StartWork.h"

#include <thread>

#include "TfMain.h"
#include "platform/desktop/FontWarmUp.h"
#include "platform/registry/Registry.h"
#include "resources/Glyphs.h"

namespace main_window {

struct StartWork::Work {
    Work() = default;
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;
    ~Work();

    bool fonts = false;  // the program's start warms them; a window made without one does not
    std::future<void> fontConfiguration;
    std::future<void> font;
    std::unique_ptr<platform::PictureAhead> ahead;
    platform::HiveCache hives;  // the search's own, until it has located
    std::promise<void> located;
    std::future<void> locatedFuture;
    std::thread search;
    std::future<resources::ThemedIcons> themedGlyphs;
    std::future<std::vector<QImage>> programIconImages;
};

StartWork::Work::~Work() {
    // The first picture's decode ends at its next slice of rows once the
    // picture ahead goes; the search ends before the hives it reads into.
    ahead.reset();
    if (search.joinable()) search.join();
    // What runs in the toolkit ends while it is still there. A future let go
    // waits for its thread; a lookup that never had one is not done now.
    themedGlyphs = {};
    programIconImages = {};
    font = {};
    fontConfiguration = {};
}

StartWork::StartWork() : work_(std::make_unique<Work>()) {}

StartWork::StartWork(Search search) : StartWork() {
    Work& work = *work_;  // where it is made: the owner moves, the work does not
    work.fonts = true;
    work.fontConfiguration = platform::LoadFontConfiguration();
    work.ahead = std::make_unique<platform::PictureAhead>();
    work.locatedFuture = work.located.get_future();
    platform::PictureAhead::FirstReply reply = work.ahead->ExpectFirst();
    try {
        work.search = std::thread([&work, search = std::move(search), reply = std::move(reply)]() mutable {
            // A fault in either is the window's own search's to meet and say.
            QByteArray folder;
            try {
                const platform::ThreadHives own(work.hives);
                if (search.locate) folder = search.locate();
            } catch (...) {
                folder.clear();
            }
            work.located.set_value();
            QByteArray path;
            try {
                if (!folder.isEmpty() && search.first) path = search.first(folder);
            } catch (...) {
                path.clear();
            }
            reply.Answer(path);
        });
    } catch (...) {
        // No thread to spare: the window decodes it when it shows it, as it does
        // any other (the reply, let go, answers nothing).
        work.located.set_value();
    }
}

StartWork::StartWork(StartWork&&) noexcept = default;
StartWork::~StartWork() = default;

StartWork::Search StartWork::WindowsSearch() { return {&TfMain::ExpectedPictureFolder, &TfMain::FirstPictureIn}; }

StartWork::Located StartWork::WaitForSearch() && {
    std::unique_ptr<Work> work = std::move(work_);
    if (!work) work = std::make_unique<Work>();
    if (work->fonts) work->font = platform::OpenFont(TfMain::CompositionFont());
    if (work->locatedFuture.valid()) work->locatedFuture.wait();
    platform::AdoptHives(std::move(work->hives));
    if (!work->ahead) work->ahead = std::make_unique<platform::PictureAhead>();
    // Meanwhile the window is made and the window manager asked for its frame.
    work->themedGlyphs = resources::LookUpThemedGlyphs();
    work->programIconImages = resources::DrawProgramIconImages();
    return Located(std::move(work));
}

StartWork::Located::Located(std::unique_ptr<Work> work) : work_(std::move(work)) {}
StartWork::Located::Located(Located&&) noexcept = default;
StartWork::Located::~Located() = default;

platform::PictureAhead& StartWork::Located::Ahead() { return *work_->ahead; }
std::future<resources::ThemedIcons>& StartWork::Located::ThemedGlyphs() { return work_->themedGlyphs; }
std::future<std::vector<QImage>>& StartWork::Located::ProgramIconImages() { return work_->programIconImages; }

}  // namespace main_window
