// The one place the picture commands' controls are set: each command's
// button, then its menu item from the button, so that the two never differ.
#include <tuple>

#include "BatchController.h"
#include "TfMain.h"

namespace main_window {

void TfMain::SetCommandStates(const CommandStates& rules, CommandGroup group) {
    CommandStates allowed = rules;
    // A copy or move of several files is under way: no file command starts
    // another on the same names until it ends.
    if (batch_->Running()) allowed.copy = allowed.move = allowed.del = false;
    // In the menu's order.
    const std::tuple<QPushButton*, QAction*, bool, bool> commands[] = {
        {bFirst, First1, allowed.first, group != CommandGroup::View},
        {bBack, Back1, allowed.back, group != CommandGroup::View},
        {bNext, Next1, allowed.next, group != CommandGroup::View},
        {bLast, Last1, allowed.last, group != CommandGroup::View},
        {bView, View1, allowed.view, group != CommandGroup::Steps},
        {bEdit, Edit1, allowed.edit, group == CommandGroup::All},
        {bCopy, Copyto1, allowed.copy, group == CommandGroup::All},
        {bMove, Moveto1, allowed.move, group == CommandGroup::All},
        {bDelete, Delete1, allowed.del, group == CommandGroup::All}};
    for (auto [button, item, on, set] : commands)
        if (set) button->setEnabled(on);
    for (auto [button, item, on, set] : commands)
        if (set) item->setEnabled(button->isEnabled());
    // Beyond the window's design: the file manager shows what Edit would open.
    if (group == CommandGroup::All) FileManager1->setEnabled(allowed.edit);
}

void TfMain::UpdateCommands(CommandGroup group) {
    SetCommandStates(CommandsFor(cFile->ItemIndex(), cFile->Count(), bView->isEnabled()), group);
}

void TfMain::SetViewAllowed(bool allowed) {
    CommandStates view;
    view.view = allowed;
    SetCommandStates(view, CommandGroup::View);
}

}  // namespace main_window
