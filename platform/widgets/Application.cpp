/*
 * Turns errors that escape a handler into a modal box, and keeps the title and cursor table the
 * program shares. A caught exception is rethrown to learn its type, mapped to its own words, a
 * memory message or "Unknown error", then shown through Dialogs(). Title and cursors are globals
 * without a lock, so calls belong on the GUI thread.
 */
#include "Application.h"

#include <QApplication>
#include <map>

#include "../Exception.h"
#include "../bitmap/BitmapErrors.h"
#include "Dialogs.h"

namespace platform {
namespace {
QString gTitle;
std::map<int, QCursor> gCursors;
}  // namespace

void SetApplicationTitle(const QString& title) {
    gTitle = title;
}

QString WithFullStop(const QString& message) {
    // "!" (U+0021) sorts before "." (U+002E), so "Failed!" stays as it is while "Failed" gains a
    // stop.
    if (!message.isEmpty() && message.back() > u'.') return message + u'.';
    return message;
}

namespace {

void ShowText(const char* text) {
    try {
        MessageRequest box;
        box.owner = QApplication::activeWindow();
        box.caption = gTitle;
        box.text = WithFullStop(QString::fromUtf8(text));
        box.icon = MessageIcon::Error;
        Dialogs().Message(box);
    } catch (...) {
        // Nothing is left to tell the user with; the handler has ended all the same.
    }
}

}  // namespace

void ShowException(const std::exception& error) {
    if (dynamic_cast<const Exception*>(&error) != nullptr || dynamic_cast<const bitmap::EBitmapError*>(&error) != nullptr)
        return ShowText(error.what());
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr || dynamic_cast<const std::length_error*>(&error) != nullptr)
        return ShowText(bitmap::EOutOfResources().what());
    ShowText("Unknown error");
}

// Call only while an exception is being handled: with none, the bare throw terminates the program.
void ShowCurrentException() {
    try {
        throw;
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowText("Unknown error");
    }
}

void SetCursorSlot(int slot, const QCursor& cursor) { gCursors[slot] = cursor; }

QCursor CursorSlot(int slot) {
    const auto it = gCursors.find(slot);
    return it == gCursors.end() ? QCursor(Qt::ArrowCursor) : it->second;
}

// Qt stacks override cursors: without emptying the stack first, slot 0 would leave the old one
// showing.
void SetApplicationCursor(int slot) {
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
    if (slot != 0) QApplication::setOverrideCursor(CursorSlot(slot));
}

}  // namespace platform
