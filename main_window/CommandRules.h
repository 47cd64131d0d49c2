#pragma once
// Which picture commands the list's position allows, and where each of the
// four navigation commands moves the selection. No widgets: the handlers ask,
// and set the controls from the answer.
#include <optional>
#include <string_view>

namespace main_window {

struct CommandStates {
    bool first = false, back = false, next = false, last = false;
    bool view = false;
    bool edit = false, copy = false, move = false, del = false;
};

// selection is -1 when nothing is selected; viewAllowed is what the preview
// decided for the picture just shown (never asked while nothing is selected).
CommandStates CommandsFor(int selection, int count, bool viewAllowed);

// The picture commands' controls set together: a live change of the list
// can change the steps alone, the preview View alone.
enum class CommandGroup {
    All,
    Steps,  // First, Back, Next and Last
    View,
};

enum class Step { First, Back, Next, Last };

// Every command the window runs, however the user gives it: a button, its
// menu item, a key, the full screen's keys.
enum class Command {
    First, Back, Next, Last, View, Edit, Copy, Move, Delete, Exit, Scale,
    CopyPicture, FullScreen, FollowNew, ChooseFolder, ZoomIn, ZoomOut, ZoomOff, Gallery, Slideshow,
    ShowInFileManager,
};

// Whether the picture prepared ahead outlives the command: a step may show
// it, and copying or looking at the shown picture (full screen, a zoom, a
// slideshow, which steps) leaves it be; every other
// command lets the work go.
bool KeepsWorkAhead(Command command);
// The selection the step leads to; empty when the step does nothing (not
// even a reload).
std::optional<int> StepTarget(Step step, int selection, int count);

// The way the user travels, 1 down the list and -1 up, from the name shown to
// the name now selected; travel as it was when either is none or they are the
// same. Names, not places: a live list moves the places under both.
int TravelBetween(std::string_view shown, std::string_view selected, int travel);

}  // namespace main_window
