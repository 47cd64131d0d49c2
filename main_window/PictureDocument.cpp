/*
 * Keeps which entry is shown and the direction of the last step, and from the direction picks the
 * neighbour worth loading ahead. Showing comes before a load and Shown after it, so the name is
 * empty in between.
 */
#include "PictureDocument.h"

#include "CommandRules.h"
#include "platform/desktop/FolderWatch.h"

namespace main_window {

PictureDocument::PictureDocument(platform::PictureAhead& ahead) : ahead_(ahead) {}

PictureDocument::~PictureDocument() = default;

void PictureDocument::Showing(const QByteArray& name) {
    travel_ = TravelBetween(shownName_.toStdString(), name.toStdString(), travel_);
    shownName_.clear();
}

platform::PictureAhead::Picture PictureDocument::Take(const QByteArray& path, const platform::PictureAhead::ViewFor& viewFor) {
    return ahead_.Take(path, viewFor);
}

int PictureDocument::NeighbourOf(int shown, int count) const {
    if (shown < 0 || count < 2) return -1;
    // With 5 entries, entry 4 shown and travel 1, next is 5, past the end, so 3 is taken.
    int next = shown + travel_;
    if (next < 0 || next >= count) next = shown - travel_;
    return next;
}

platform::FolderWatch& PictureDocument::Watch() {
    if (!watch_) watch_ = std::make_unique<platform::FolderWatch>();
    return *watch_;
}

}  // namespace main_window
