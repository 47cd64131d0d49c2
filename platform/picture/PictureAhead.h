#pragma once
// The neighbour of the picture shown, decoded (and scaled for the view) on a
// thread of its own at low priority while the user looks, so that the next
// step in the same direction finds it ready.
//
// The window asks and the worker answers by a queued call on the window's
// thread; only the answer to the last question asked is kept. The window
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
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "../system/FileStamp.h"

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
    using Flag = std::shared_ptr<std::atomic<bool>>;
    struct Job {
        std::uint64_t question = 0;
        QByteArray path;
        QSize shown, scaleTo;
        bool anySize = false;  // kept whatever size it has
        Flag abandoned;
        std::function<void()> hook;
    };
    struct Ready {
        QByteArray path;
        FileStamp stamp;  // a file put in its place, or written since, is another
        Picture picture;
        QSize size;  // the full picture's, kept or not
    };
    struct Answer {
        std::uint64_t question = 0;
        bool first = false;  // from the first picture's thread
        std::optional<Ready> ready;
    };
    // Where answers are posted from any thread: emptied as the window's side
    // goes, so that a thread outliving it posts to no one.
    struct Mailbox {
        std::mutex mutex;
        std::condition_variable posted;
        PictureAhead* to = nullptr;
        std::uint64_t workerPosted = 0;  // the worker's last answer posted
        bool firstPosted = false;
        // The answers themselves go through this lock, not through the
        // message that says they are there: the hand-over is then one that
        // the sanitizer (and a reader) can see.
        std::vector<Answer> inbox;
    };
    static std::optional<Ready> Work(const Job& job) noexcept;
    static void Post(Mailbox& mailbox, Answer answer) noexcept;
    Flag Ask();
    void Abandon();
    void Receive(Answer answer);
    // On the window's thread: takes in what the inbox holds.
    Q_INVOKABLE void TakePosted();
    void Run();

    // The window's thread's alone.
    std::uint64_t asked_ = 0;        // the last question's number
    std::uint64_t askedWorker_ = 0;  // the last question asked of the worker
    std::uint64_t wanted_ = 0;       // the question whose answer is kept, 0 for none
    std::uint64_t answered_ = 0;     // the worker's last answer in
    bool firstOut_ = false;          // the first picture's answer is not in yet
    Flag abandonWanted_;
    std::optional<Ready> ready_;     // the prepared picture
    int preparedTaken_ = 0;
    std::function<void()> hook_;

    const std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
    // Between the window's thread and the worker's.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> job_;
    bool quit_ = false;
    std::thread worker_;  // last: it starts once the rest is made
};

// The answer to ExpectFirst, given from any thread, once: a reply let go
// unanswered answers nothing.
class PictureAhead::FirstReply {
public:
    FirstReply() = default;
    FirstReply(FirstReply&&) noexcept = default;
    FirstReply& operator=(FirstReply&&) noexcept;
    ~FirstReply();

    // Decodes path (whatever its size; empty for none) at this thread's
    // priority, unless the window has asked for something else meanwhile,
    // and posts it to the window.
    void Answer(const QByteArray& path) noexcept;

private:
    friend PictureAhead;
    std::shared_ptr<Mailbox> mailbox_;
    std::uint64_t question_ = 0;
    Flag abandoned_;
    std::function<void()> hook_;
};

}  // namespace platform
