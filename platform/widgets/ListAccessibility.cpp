#include "ListAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <map>

#include "TFileListBox.h"

namespace platform {
namespace {

class ListItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ListItemAccessible(TFileListBox* list, int row) : FList(list), FRow(row) {}

    bool isValid() const override { return FList && FRow < FList->Count(); }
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
        s.focused = s.selected && FList->hasFocus();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid()) FList->SelectAsUser(FRow);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<TFileListBox> FList;
    int FRow;
};

class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(TFileListBox* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~ListAccessible() override { Forget(); }

    int childCount() const override { return List()->Count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        auto* self = const_cast<ListAccessible*>(this);
        // A re-read list holds other names: its entries are new ones.
        if (self->FGeneration != List()->Generation()) {
            self->Forget();
            self->FGeneration = List()->Generation();
        }
        auto& known = self->FItems;
        const auto it = known.find(index);
        if (it != known.end()) return QAccessible::accessibleInterface(it->second);
        QAccessibleInterface* item = new ListItemAccessible(List(), index);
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
    TFileListBox* List() const { return static_cast<TFileListBox*>(widget()); }
    void Forget() {
        for (const auto& [row, id] : FItems) QAccessible::deleteAccessibleInterface(id);
        FItems.clear();
    }
    std::map<int, QAccessible::Id> FItems;
    int FGeneration = -1;
};

}  // namespace

QAccessibleInterface* NewListAccessible(TFileListBox* list) { return new ListAccessible(list); }

}  // namespace platform
