/*
 * Answers, from plain values and with no state kept, which picture commands may run, where a step
 * lands, whether the picture prepared ahead is kept and which way the user travels. StepTarget
 * asks CommandsFor first, so a step stays inside the list as long as the selection does.
 * TfMain::UpdateCommands sets the controls from the same CommandsFor.
 */
#include "CommandRules.h"

#include "platform/system/FileMask.h"

namespace main_window {

CommandStates CommandsFor(int selection, int count, bool viewAllowed) {
    CommandStates s;
    if (selection < 0) return s;  // only Exit, Scale and the list stay usable
    s.back = selection > 0;
    // With 5 entries and selection 4 this is 4 < 4, so false; a list of one entry allows no step.
    s.next = selection < count - 1;
    s.first = s.back;
    s.last = s.next;
    s.view = viewAllowed;
    s.edit = s.copy = s.move = s.del = true;
    return s;
}

std::optional<int> StepTarget(Step step, int selection, int count) {
    // A step goes wherever its command is on, and nowhere else: one rule for
    // the buttons and the keys.
    const CommandStates on = CommandsFor(selection, count, false);
    // Only the four step flags are read, so the false passed for View has no effect.
    switch (step) {
        case Step::First: return on.first ? std::optional(0) : std::nullopt;
        case Step::Back: return on.back ? std::optional(selection - 1) : std::nullopt;
        case Step::Next: return on.next ? std::optional(selection + 1) : std::nullopt;
        case Step::Last: return on.last ? std::optional(count - 1) : std::nullopt;
    }
    return std::nullopt;
}

bool KeepsWorkAhead(Command command) {
    switch (command) {
        case Command::First:
        case Command::Back:
        case Command::Next:
        case Command::Last:
        case Command::CopyPicture:
        case Command::FullScreen:
        case Command::FollowNew:
        case Command::ZoomIn:
        case Command::ZoomOut:
        case Command::ZoomOff:
        case Command::Gallery:
        case Command::Slideshow: return true;
        case Command::ChooseFolder:
        case Command::ShowInFileManager:
        case Command::View:
        case Command::Edit:
        case Command::Copy:
        case Command::Move:
        case Command::Delete:
        case Command::Exit:
        case Command::Scale: return false;
    }
    return false;
}

int TravelBetween(std::string_view shown, std::string_view selected, int travel) {
    if (shown.empty() || selected.empty() || shown == selected) return travel;
    // Two differing names that sort as equal give -1, since only a strict "before" gives 1.
    return platform::SortsBefore(shown, selected) ? 1 : -1;
}

}  // namespace main_window
