/*
 * Serves a row view to a screen reader as one list interface with an item interface for a row,
 * built when that row is first asked for. The list keeps the Qt ids of the items it has handed
 * out, by row number, and drops them when child() finds that RowsGeneration() has moved. An item
 * stores no text: it asks the view and its model at each call. A press goes back through
 * ReadableRows::ChooseAsUser, and AnnounceRow sends events the other way, naming an entry by the
 * same row number that child() takes.
 */
#include "ListAccessibility.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QPointer>
#include <map>


namespace platform {
namespace {

// An item stands for a row number, not for an entry: when rows are inserted or removed above it,
// the same item speaks for whatever now lies at that number.
class ListItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ListItemAccessible(QAbstractItemView* list, ReadableRows* rows, int row) : list_(list), rows_(rows), row_(row) {}

    // The other methods ask this before they touch the model or rows_. With ten rows item 9 is
    // valid; once one is removed, 9 < 9 fails and it answers with empty text and an empty
    // rectangle.
    bool isValid() const override { return list_ && list_->model() != nullptr && row_ < list_->model()->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return QString();
        const QModelIndex entry = list_->model()->index(row_, 0);
        if (t == QAccessible::Name) return entry.data(Qt::AccessibleTextRole).toString();
        if (t == QAccessible::Description) return entry.data(Qt::AccessibleDescriptionRole).toString();
        return QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = list_->visualRect(list_->model()->index(row_, 0));
        // visualRect is in the viewport's coordinates and a screen reader wants the screen's, so
        // the corner is mapped while the size stays.
        return QRect(list_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.selectable = s.focusable = true;
        // As the selection model has it: a change is announced while it is
        // made, before the list's own index follows, and an entry must not be
        // heard as deselected in the very event that selects it.
        s.selected = isValid() && list_->selectionModel() != nullptr &&
                     list_->selectionModel()->isSelected(list_->model()->index(row_, 0));
        // One entry selected is the one the keys move from; where several
        // can be, it is the current one, selected or not.
        const bool single = list_ && list_->selectionMode() == QAbstractItemView::SingleSelection;
        s.focused = isValid() && list_->hasFocus() && (single ? s.selected : list_->currentIndex().row() == row_);
        // An entry a filter leaves out has no place in the view.
        s.invisible = isValid() && list_->visualRect(list_->model()->index(row_, 0)).isEmpty();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // rows_ is a plain pointer to the same view, so it may be followed only after isValid()
        // has seen that list_, which turns null with the view, is still set.
        if (name == pressAction() && isValid()) rows_->ChooseAsUser(row_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QAbstractItemView> list_;
    ReadableRows* rows_;  // the view itself
    int row_;
};

class ListAccessible : public QAccessibleWidget {
public:
    ListAccessible(QAbstractItemView* list, ReadableRows* rows) : QAccessibleWidget(list, QAccessible::List), rows_(rows) {}
    // The items are registered with Qt rather than held here, so they must be deleted by id before
    // the ids are lost.
    ~ListAccessible() override { Forget(); }

    int childCount() const override { return List()->model() != nullptr ? List()->model()->rowCount() : 0; }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The gallery takes several at once: a screen reader says so.
        const auto mode = List()->selectionMode();
        s.multiSelectable = mode == QAbstractItemView::ExtendedSelection || mode == QAbstractItemView::MultiSelection;
        return s;
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        // child() is const in Qt's interface, yet it fills and empties the cache.
        auto* self = const_cast<ListAccessible*>(this);
        // A re-read list holds other names: its entries are new ones.
        if (self->generation_ != rows_->RowsGeneration()) {
            self->Forget();
            self->generation_ = rows_->RowsGeneration();
        }
        auto& known = self->items_;
        const auto it = known.find(index);
        if (it != known.end()) return QAccessible::accessibleInterface(it->second);
        QAccessibleInterface* item = new ListItemAccessible(List(), rows_, index);
        // Registering hands the item to Qt, which owns it from here on. Only the id is kept, and
        // asking for the row again gives the same object.
        known[index] = QAccessible::registerAccessibleInterface(item);
        return item;
    }
    // Searches only the items child() has already made; any other interface gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [row, id] : items_)
            if (QAccessible::accessibleInterface(id) == child) return row;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QModelIndex at = List()->indexAt(List()->viewport()->mapFromGlobal(QPoint(x, y)));
        // Going through child() gives the cached item for the row, so a hit by position and one by
        // index are the same object.
        return at.isValid() ? child(at.row()) : nullptr;
    }
private:
    QAbstractItemView* List() const { return static_cast<QAbstractItemView*>(widget()); }
    // Deletes the item objects themselves: a pointer child() returned earlier must not be used
    // after this.
    void Forget() {
        for (const auto& [row, id] : items_) QAccessible::deleteAccessibleInterface(id);
        items_.clear();
    }
    ReadableRows* rows_;
    std::map<int, QAccessible::Id> items_;
    int generation_ = -1;
};

}  // namespace

// view and rows are the same object seen through its two bases. The new interface belongs to the
// caller.
QAccessibleInterface* NewListAccessible(QAbstractItemView* view, ReadableRows* rows) {
    return new ListAccessible(view, rows);
}

void AnnounceRow(QAbstractItemView* view, QAccessible::Event kind, int row) {
    // With no assistive tool listening, the event is not even built.
    if (!QAccessible::isActive()) return;
    QAccessibleEvent event(view, kind);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

}  // namespace platform
