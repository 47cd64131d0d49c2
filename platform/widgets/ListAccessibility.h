#pragma once
// The picture list as a screen reader reads it: a list labelled by its label,
// whose entries are list items named by the shown names, with their selected
// state, and an action that selects the entry as a click would (and so runs
// the list's change event). Qt's own interface for item views names no label
// and its entries' action does not move the current entry.
class QAccessibleInterface;
class QObject;

namespace platform {

class TFileListBox;

QAccessibleInterface* NewListAccessible(TFileListBox* list);

}  // namespace platform
