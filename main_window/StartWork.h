#pragma once
// The start's work beside the window's thread, with one owner from the start
// sequence to the window: while the toolkit starts, the font configuration
// loads and a search finds (and then decodes) the picture the window opens
// on, reading the settings into hives of its own; once the toolkit runs, the
// window's font opens and the theme's icons and the program icon are drawn.
//
// The owner goes through two states. A StartWork is made before the
// toolkit and touches nothing of it. Waiting for its search gives a Located,
// which holds the search's hives in the window's thread's cache and the
// toolkit's own work: only a Located makes a window, so no setting can be
// read before the search is done with them. Either one, when it goes, ends
// all it holds in one order, the picture's decode abandoned first; a Located
// is made after the toolkit and so goes before it, the window made from it
// or not.
#include <QByteArray>
#include <QImage>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "platform/picture/PictureAhead.h"
#include "resources/ThemedGlyphs.h"

namespace main_window {

class StartWork {
public:
    // Where the first picture is: locate() names the folder the window will
    // list first, first() the picture it will show in it (each empty for none).
    struct Search {
        std::function<QByteArray()> locate;
        std::function<QByteArray(const QByteArray&)> first;
    };
    class Located;

    // Nothing ahead: the window then finds and draws everything itself.
    StartWork();
    // The program's start, before the toolkit: the fonts and search.
    explicit StartWork(Search search);
    StartWork(StartWork&&) noexcept;
    StartWork& operator=(StartWork&&) = delete;
    ~StartWork();

    // The search the first activation makes, without asking anything.
    static Search WindowsSearch();

    // Once the toolkit runs, on the window's thread: opens the window's font,
    // returns once the search has read the settings (not once it has listed
    // the folder) with its hives taken into this thread's cache, and starts
    // the icons' lookups.
    Located WaitForSearch() &&;

private:
    struct Work;
    std::unique_ptr<Work> work_;
};

class StartWork::Located {
public:
    Located(Located&&) noexcept;
    Located& operator=(Located&&) = delete;
    ~Located();

    // The picture prepared ahead, with the first picture asked of it.
    platform::PictureAhead& Ahead();
    // The theme's icons and the program icon's pictures, until the window takes them.
    std::future<resources::ThemedIcons>& ThemedGlyphs();
    std::future<std::vector<QImage>>& ProgramIconImages();

private:
    friend StartWork;
    explicit Located(std::unique_ptr<Work> work);
    std::unique_ptr<Work> work_;
};

}  // namespace main_window
