#pragma once
// The neighbour of the picture shown, decoded (and scaled for the view) on a
// thread of its own at low priority while the user looks, so that the next
// step in the same direction finds it ready.
//
// The window asks and the worker answers on the window's thread (a
// work::Worker); only the answer to the last question asked is kept. The window
// never waits for the worker: a picture it needs that is not in yet it
// decodes itself, at its own priority, and the worker's decode is abandoned
// at its next slice of rows, its late answer dropped. At most one picture is
// held, and only one of the shown picture's size. One the view shows scaled
// is kept as its scaled view alone, its rows shrunk as they are read where
// the shrink allows it (else decoded into pages of the worker's own that go
// back once it is scaled), and the step takes that view alone: the window
// reads the full picture again only when it is asked for, so a walk holds
// the two scaled views and no picture. One shown as it is (cropped, or no
// larger than the view) is kept whole, in the pool's spare block. Past the
// size kept beside the shown picture, nothing is prepared but a view shrunk
// as its rows are read.
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <functional>
#include <optional>

#include "../system/FileStamp.h"
#include "platform/work/Worker.h"

namespace platform {

class PictureAhead : public QObject {
    Q_OBJECT
public:
    struct Picture {
        QImage full;    // empty in a picture had as its scaled view alone
        QImage scaled;  // empty unless made for the view
        QSize size;     // the full picture's, held or not
    };
    // The size the view shows a picture of a size at; empty for as it is.
    using ViewFor = std::function<QSize(QSize)>;
    class FirstReply;

    PictureAhead();
    ~PictureAhead() override;  // the worker's decode is abandoned and ended first
    PictureAhead(const PictureAhead&) = delete;
    PictureAhead& operator=(const PictureAhead&) = delete;

    // Asks for path (the name's bytes); its picture is kept only when it has
    // the size shown, and then as its view scaled to scaleTo alone unless
    // that is empty.
    // Nothing is asked where that size is too big to be kept beside the shown
    // picture (KeptBesideTheShown).
    void Prepare(const QByteArray& path, QSize shown, QSize scaleTo);
    // Whatever is prepared, or being prepared, is let go.
    void Drop();

    // The picture at path: the one prepared when it is in and was prepared
    // from the file as it stands now (the same file, size, modification and
    // change time), else read here and now, with the decoder's errors.
    // Whatever is still being prepared is abandoned, never waited for. Where
    // viewFor scales a picture of its size, the answer is its scaled view
    // alone (full empty) when the view was prepared at that size or its rows
    // can be shrunk as they are read (LoadPictureView); anything else is
    // decoded whole. No read touches the shown picture, so that a file that
    // fails leaves it showing.
    Picture Take(const QByteArray& path, const ViewFor& viewFor = {});

    // The window's first picture, answered by another thread than the
    // worker (the start's, at the start's priority) the same way: asking
    // anything else lets it go. On the window's thread.
    FirstReply ExpectFirst();

    // How many Takes found their picture prepared; for tests and benchmarks.
    int PreparedTaken() const { return preparedTaken_; }
    // Returns once every question asked has its answer in; for tests and benchmarks.
    void WaitIdle();
    // Runs hook on the decoding thread before each slice of rows of the
    // questions asked from now on; for tests that hold a decode there.
    void SetDecodeHookForTests(std::function<void()> hook) { hook_ = std::move(hook); }

private:
    struct Job {
        QByteArray path;
        QSize shown, scaleTo;
        bool anySize = false;  // kept whatever size it has
        std::function<void()> hook;
    };
    struct Ready {
        QByteArray path;
        FileStamp stamp;  // a file put in its place, or written since, is another
        Picture picture;
        QSize size;  // the full picture's, kept or not
    };
    using Answer = std::optional<Ready>;  // none: nothing to keep
    using Ahead = work::Worker<Job, Answer>;
    static Answer Work(const Job& job, const work::Ticket& ticket) noexcept;
    // Whatever is asked or prepared is let go.
    void Forget();

    // The window's thread's alone.
    std::optional<Ready> ready_;  // the prepared picture
    int preparedTaken_ = 0;
    std::function<void()> hook_;
    // The worker's answers run on the window's thread, those to a question
    // since forgotten dropped; the first picture's come through a promise.
    Ahead worker_;
};

// The answer to ExpectFirst, given from any thread, once: a reply let go
// unanswered answers nothing.
class PictureAhead::FirstReply {
public:
    FirstReply() = default;
    FirstReply(FirstReply&&) noexcept = default;
    FirstReply& operator=(FirstReply&&) noexcept = default;
    ~FirstReply() = default;

    // Decodes path (whatever its size; empty for none) at this thread's
    // priority, unless the window has asked for something else meanwhile,
    // and posts it to the window.
    void Answer(const QByteArray& path) noexcept;

private:
    friend PictureAhead;
    Ahead::Promise promise_;
    std::function<void()> hook_;
};

}  // namespace platform
