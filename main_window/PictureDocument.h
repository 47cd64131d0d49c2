#pragma once
// What the window shows, apart from how it shows it: the entry shown, by its
// name (places move in a live list), the way the user travels through the
// list, the work ahead on the neighbour in that direction, the picture
// folder's watch, and the quiet after which freed memory goes back. It knows
// no widget: the window asks it, and sets its controls from the answers.
#include <QByteArray>
#include <QSize>
#include <functional>
#include <memory>

#include "platform/picture/PictureAhead.h"
#include "platform/system/IdleTrim.h"

namespace platform {
class FolderWatch;
}

namespace main_window {

class PictureDocument {
public:
    // ahead is the start's, which outlives this.
    explicit PictureDocument(platform::PictureAhead& ahead);
    ~PictureDocument();
    PictureDocument(const PictureDocument&) = delete;
    PictureDocument& operator=(const PictureDocument&) = delete;

    // The entry whose picture is shown, by its name; empty for none.
    const QByteArray& ShownName() const { return shownName_; }
    // The entry name is about to be shown: the travel follows the step from
    // the one shown, and nothing counts as shown until Shown.
    void Showing(const QByteArray& name);
    void Shown(const QByteArray& name) { shownName_ = name; }
    void ShowsNothing() { shownName_.clear(); }

    // The picture at path, from the work ahead or read now; viewFor as
    // PictureAhead::Take has it.
    platform::PictureAhead::Picture Take(const QByteArray& path, const platform::PictureAhead::ViewFor& viewFor = {});
    // The entry to make ready beside entry shown of count: the one in the
    // direction of travel, the other one at an end of the list; -1 for none.
    int NeighbourOf(int shown, int count) const;
    platform::PictureAhead& Ahead() { return ahead_; }

    // The picture folder's watch, made when first asked for.
    bool Watching() const { return watch_ != nullptr; }
    platform::FolderWatch& Watch();

    // A step or a resize frees scaled views (and the work ahead's, in its
    // own arena): given back once the window has been quiet for a moment.
    platform::IdleTrim& Quiet() { return idleTrim_; }

private:
    platform::PictureAhead& ahead_;
    QByteArray shownName_;
    int travel_ = 1;  // the way the user last stepped: 1 down the list, -1 up
    std::unique_ptr<platform::FolderWatch> watch_;
    platform::IdleTrim idleTrim_;
};

}  // namespace main_window
