#include "ListAccessibility.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QPointer>
#include <map>


namespace platform {
namespace {

class ListItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ListItemAccessible(QAbstractItemView* list, ReadableRows* rows, int row) : FList(list), FRows(rows), FRow(row) {}

    bool isValid() const override { return FList && FList->model() != nullptr && FRow < FList->model()->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FList ? FList->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(FList.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return QString();
        const QModelIndex entry = FList->model()->index(FRow, 0);
        if (t == QAccessible::Name) return entry.data(Qt::AccessibleTextRole).toString();
        if (t == QAccessible::Description) return entry.data(Qt::AccessibleDescriptionRole).toString();
        return QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = FList->visualRect(FList->model()->index(FRow, 0));
        return QRect(FList->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.selectable = s.focusable = true;
        // As the selection model has it: a change is announced while it is
        // made, before the list's own index follows, and an entry must not be
        // heard as deselected in the very event that selects it.
        s.selected = isValid() && FList->selectionModel() != nullptr &&
                     FList->selectionModel()->isSelected(FList->model()->index(FRow, 0));
        // One entry selected is the one the keys move from; where several
        // can be, it is the current one, selected or not.
        const bool single = FList && FList->selectionMode() == QAbstractItemView::SingleSelection;
        s.focused = isValid() && FList->hasFocus() && (single ? s.selected : FList->currentIndex().row() == FRow);
        // An entry a filter leaves out has no place in the view.
        s.invisible = isValid() && FList->visualRect(FList->model()->index(FRow, 0)).isEmpty();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid()) FRows->ChooseAsUser(FRow);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QAbstractItemView> FList;
    ReadableRows* FRows;  // the view itself
    int FRow;
};

class ListAccessible : public QAccessibleWidget {
public:
    ListAccessible(QAbstractItemView* list, ReadableRows* rows) : QAccessibleWidget(list, QAccessible::List), FRows(rows) {}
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
        auto* self = const_cast<ListAccessible*>(this);
        // A re-read list holds other names: its entries are new ones.
        if (self->FGeneration != FRows->RowsGeneration()) {
            self->Forget();
            self->FGeneration = FRows->RowsGeneration();
        }
        auto& known = self->FItems;
        const auto it = known.find(index);
        if (it != known.end()) return QAccessible::accessibleInterface(it->second);
        QAccessibleInterface* item = new ListItemAccessible(List(), FRows, index);
        known[index] = QAccessible::registerAccessibleInterface(item);
        return item;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [row, id] : FItems)
            if (QAccessible::accessibleInterface(id) == child) return row;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QModelIndex at = List()->indexAt(List()->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() ? child(at.row()) : nullptr;
    }
private:
    QAbstractItemView* List() const { return static_cast<QAbstractItemView*>(widget()); }
    void Forget() {
        for (const auto& [row, id] : FItems) QAccessible::deleteAccessibleInterface(id);
        FItems.clear();
    }
    ReadableRows* FRows;
    std::map<int, QAccessible::Id> FItems;
    int FGeneration = -1;
};

}  // namespace

QAccessibleInterface* NewListAccessible(QAbstractItemView* view, ReadableRows* rows) {
    return new ListAccessible(view, rows);
}

void AnnounceRow(QAbstractItemView* view, QAccessible::Event kind, int row) {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent event(view, kind);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

}  // namespace platform
