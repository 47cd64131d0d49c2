#pragma once
// The gallery's filter: a line of text over the grid, as a file manager's
// type-ahead filter is. Its editing keys stay its own (the window's Left and
// Right step the list elsewhere); Escape gives it up and Down or Enter goes
// to the grid.
#include <QKeyEvent>
#include <QLineEdit>
#include <functional>

namespace platform {

class FilterField : public QLineEdit {
public:
    explicit FilterField(QWidget* parent) : QLineEdit(parent) {
        setClearButtonEnabled(true);
        setPlaceholderText(QStringLiteral("Filter"));
    }
    std::function<void()> OnEscape;
    std::function<void()> OnDown;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride) {
            switch (static_cast<QKeyEvent*>(e)->key()) {
                case Qt::Key_Escape: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End:
                    e->accept();
                    return true;
                default: break;
            }
        }
        return QLineEdit::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == 0;
        if (plain && e->key() == Qt::Key_Escape && OnEscape) {
            OnEscape();
            return;
        }
        if (plain && (e->key() == Qt::Key_Down || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && OnDown) {
            OnDown();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

}  // namespace platform
