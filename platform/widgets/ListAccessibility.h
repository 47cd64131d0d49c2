#pragma once
// A view of rows as a screen reader reads it (the picture list, the
// gallery): a list labelled by its label, whose entries are list items named
// by the shown names, with their selected state, and an action that chooses
// the entry as a click would (and so runs the view's change event). Qt's own
// interface for item views names no label and its entries' action does not
// move the current entry.
#include <QAccessible>

class QAbstractItemView;
class QAccessibleInterface;

namespace platform {

// What a screen reader needs of a view beyond the toolkit's item view.
class ReadableRows {
public:
    virtual ~ReadableRows() = default;
    // Counts the times the view's rows were all replaced: entries met before
    // are other names after.
    virtual int RowsGeneration() const = 0;
    // Makes row the current, selected entry as the user's click would.
    virtual void ChooseAsUser(int row) = 0;
};

QAccessibleInterface* NewListAccessible(QAbstractItemView* view, ReadableRows* rows);

// Tells a screen reader what happened to one entry of view.
void AnnounceRow(QAbstractItemView* view, QAccessible::Event kind, int row);

}  // namespace platform
