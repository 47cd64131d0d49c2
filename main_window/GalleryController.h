#pragma once
// Beyond the window's design: the gallery, the list's pictures as a grid of
// thumbnails in place of the window's controls, with its filter and the
// play session's line over it. The window owns it and routes the gallery's
// commands here; the grid shares the list's model, so the two never differ.
#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace platform {
class FilterField;
class GalleryView;
}  // namespace platform

namespace main_window {

class GalleryThumbs;
class WindowSide;

class GalleryController : public QObject {
public:
    explicit GalleryController(WindowSide& window);
    ~GalleryController() override;

    // Whether the gallery shows in place of the controls.
    bool Shown() const;
    void Show();
    void Leave();
    // Over everything but the status line, as the window is now.
    void Place();
    // The entries selected there, their names as the list holds them, in the
    // list's order (outside the gallery, the list's one selected entry; the
    // gallery's current one when nothing there is selected).
    std::vector<QByteArray> SelectedNames() const;
    // What Copy, Move or Delete acts on: none when the command is for the
    // list's one selected entry, else the several names (empty where a filter
    // left the shown picture out: no command reaches what no one sees).
    std::optional<std::vector<QByteArray>> SeveralChosen();
    // The user moved in the gallery: the list follows, and shows that picture.
    void CurrentChanged();
    // The list's selection moved by code: the gallery's current entry follows.
    void FollowList();
    // The folder changed under the list, as its watch says.
    void FolderChanged(const std::vector<QByteArray>& names, bool whole);
    // The logs said more: the filter and the session's line ask them again.
    void LogsChanged();
    // Where the menu opens from the keys: beside the current thumbnail.
    std::optional<QPoint> MenuPoint() const;

    // No thumbnail starts while the window loads its own picture.
    class ThumbnailsHeld {
    public:
        explicit ThumbnailsHeld(const GalleryController& gallery);
        ~ThumbnailsHeld();
        ThumbnailsHeld(const ThumbnailsHeld&) = delete;
        ThumbnailsHeld& operator=(const ThumbnailsHeld&) = delete;

    private:
        GalleryThumbs* thumbs_;
    };

    platform::GalleryView* ViewForTests() const { return view_; }
    platform::FilterField* FilterForTests() const { return filter_; }
    QLabel* SessionForTests() const { return session_; }
    GalleryThumbs* ThumbsForTests() const { return thumbs_.get(); }

private:
    void Make();
    // The filter (GalleryFilter.cpp).
    void MakeFilter();
    void OpenFilter(const QString& typed);
    void CloseFilter();
    void ApplyFilter();
    // The play session of the current thumbnail, over the grid.
    void ShowSession();

    WindowSide& window_;
    platform::GalleryView* view_ = nullptr;     // made when first asked for
    platform::FilterField* filter_ = nullptr;   // made with the gallery
    QLabel* session_ = nullptr;                 // the current thumbnail's play session
    std::unique_ptr<GalleryThumbs> thumbs_;
    QPointer<QWidget> focusBefore_;
};

}  // namespace main_window
