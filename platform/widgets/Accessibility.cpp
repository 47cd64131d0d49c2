#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMenu>
#include <vector>

#include "GalleryView.h"
#include "ListAccessibility.h"
#include "TFileListBox.h"
#include "TForm.h"
#include "TImage.h"
#include "TPanel.h"
#include "TStatusBar.h"

namespace platform {
namespace {

class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Window) {}
    QString text(QAccessible::Text t) const override {
        // A name set explicitly wins; the window title only stands in for a missing one.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }
};

class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(TPanel* p) : QAccessibleWidget(p, QAccessible::Grouping) {}
    QString text(QAccessible::Text t) const override {
        // The caption is the name even when empty; the widget's accessible name is not consulted
        // here.
        if (t == QAccessible::Name) return static_cast<TPanel*>(widget())->Caption();
        return QAccessibleWidget::text(t);
    }
};

// The picture: an image to a screen reader, named by the window after its file.
class ImageAccessible : public QAccessibleWidget {
public:
    explicit ImageAccessible(TImage* i) : QAccessibleWidget(i, QAccessible::Graphic) {}
};

// The message as name and as text; a plain text has no selection or caret to speak of.
class StatusBarAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit StatusBarAccessible(TStatusBar* s) : QAccessibleWidget(s, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name || t == QAccessible::Value) return Message();
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast is needed before the pointer becomes void*: the text interface is the second
        // base and may lie at another address than the object's start.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // The end is exclusive: for "Ready", 1 to 3 gives "ea".
    QString text(int start, int end) const override { return Message().mid(start, end - start); }
    int characterCount() const override { return int(Message().size()); }
    QRect characterRect(int) const override { return {}; }
    // -1 says that no character lies at the point.
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        // An empty range and an empty string: the text carries no formatting to report.
        return {};
    }

private:
    QString Message() const { return static_cast<TStatusBar*>(widget())->SimpleText(); }
};

// The context menu is a window of its own while it shows, which Qt leaves
// out of the application's children: a screen reader that walks from the
// application (as Orca's flat review and pyatspi do) would find a focused
// item whose menu no one holds. The menus that show are the application's
// children after its windows, as the item's own parent already says.
class ApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(ShownMenus().size()); }
    QAccessibleInterface* child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows) return QAccessibleApplication::child(index);
        const std::vector<QMenu*> menus = ShownMenus();
        const auto at = std::size_t(index - windows);
        return at < menus.size() ? QAccessible::queryAccessibleInterface(menus[at]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const int window = QAccessibleApplication::indexOfChild(child);
        if (window >= 0 || child == nullptr) return window;
        const std::vector<QMenu*> menus = ShownMenus();
        for (std::size_t i = 0; i < menus.size(); ++i)
            if (menus[i] == child->object()) return QAccessibleApplication::childCount() + int(i);
        return -1;
    }

private:
    static std::vector<QMenu*> ShownMenus() {
        std::vector<QMenu*> menus;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(top); menu != nullptr && menu->isVisible()) menus.push_back(menu);
        return menus;
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (object != nullptr && object == qApp) return new ApplicationAccessible;
    if (auto* status = qobject_cast<TStatusBar*>(object)) return new StatusBarAccessible(status);
    if (auto* list = qobject_cast<TFileListBox*>(object)) return NewListAccessible(list, list);
    if (auto* gallery = qobject_cast<GalleryView*>(object)) return NewListAccessible(gallery, gallery);
    if (auto* image = qobject_cast<TImage*>(object)) return new ImageAccessible(image);
    if (auto* panel = qobject_cast<TPanel*>(object)) return new PanelAccessible(panel);
    if (auto* form = qobject_cast<TForm*>(object); form && form->isWindow()) return new FormAccessible(form);
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        // The bridge may have asked for the application before the factory was
        // there; it asks again for each call, so the toolkit's is let go.
        if (qApp != nullptr) {
            QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
            if (app != nullptr && dynamic_cast<ApplicationAccessible*>(app) == nullptr)
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(app));
        }
        return true;
    }();
    (void)installed;
}

}  // namespace platform
