/*
 * Holds the program-wide title, the cursors by slot number and the slot now in force as file-level
 * state, and shows exceptions in a message box captioned with that title. A slot's cursor is
 * looked up when SetApplicationCursor runs, so it must be stored before that; an empty slot gives
 * the arrow.
 */
#include "Application.h"

#include <QApplication>
#include <map>

#include "Dialogs.h"

namespace platform {
namespace {
QString gTitle;
std::map<int, QCursor> gCursors;
int gOverride = 0;
}  // namespace

void SetApplicationTitle(const QString& title) {
    gTitle = title;
}

QString ApplicationTitle() { return gTitle; }

QString WithFullStop(const QString& message) {
    // Compared by character code: "Disk full" gets its stop, while text ending in '.', '!' or ')'
    // stays as it is.
    if (!message.isEmpty() && message.back() > u'.') return message + u'.';
    return message;
}

void ShowException(const std::exception& error) {
    MessageRequest box;
    box.owner = QApplication::activeWindow();
    box.caption = gTitle;
    box.text = WithFullStop(QString::fromUtf8(error.what()));
    box.icon = TMsgIcon::Error;
    Dialogs().Message(box);
}

void SetCursorSlot(int slot, const QCursor& cursor) { gCursors[slot] = cursor; }

QCursor CursorSlot(int slot) {
    const auto it = gCursors.find(slot);
    return it == gCursors.end() ? QCursor(Qt::ArrowCursor) : it->second;
}

void SetApplicationCursor(int slot) {
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
    gOverride = slot;
    if (slot != 0) QApplication::setOverrideCursor(CursorSlot(slot));
}

int ApplicationCursor() { return gOverride; }

}  // namespace platform
