/*
 * Gives Qt the accessible interfaces for the program's own widgets. InstallAccessibility registers
 * Factory, which Qt then calls with an object whose interface it needs; the answer is a wrapper
 * with a fitting role, or null when the object is none of these widgets. The wrappers for forms,
 * panels and the status bar store no text but read their widget at each question, so the answers
 * follow its present state.
 */
#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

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

// The first cast that fits decides, and qobject_cast accepts derived classes too, so a class added
// here must stand before any of its bases. Each interface is made new and handed over to Qt.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* status = qobject_cast<TStatusBar*>(object)) return new StatusBarAccessible(status);
    if (auto* list = qobject_cast<TFileListBox*>(object)) return NewListAccessible(list, list);
    if (auto* gallery = qobject_cast<GalleryView*>(object)) return NewListAccessible(gallery, gallery);
    if (auto* image = qobject_cast<TImage*>(object)) return new ImageAccessible(image);
    if (auto* panel = qobject_cast<TPanel*>(object)) return new PanelAccessible(panel);
    // A form placed inside another window is not announced as a window; it falls through to null.
    if (auto* form = qobject_cast<TForm*>(object); form && form->isWindow()) return new FormAccessible(form);
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    // A static's initialiser runs on the first call only, so each file list can call this from its
    // constructor. The comma expression just gives the registration, which returns nothing, a
    // value to store.
    static const bool installed = (QAccessible::installFactory(Factory), true);
    (void)installed;
}

}  // namespace platform
