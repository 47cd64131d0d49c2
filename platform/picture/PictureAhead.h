#pragma once
// The neighbour of the picture shown, decoded (and scaled for the view) on a
// thread of its own at low priority while the user looks, so that the next
// step in the same direction finds it ready. At most one picture is held, and
// only one of the shown picture's size: the memory in use stays the shown
// picture and the one spare block the pixel pool keeps for the next.
#include <QByteArray>
#include <QImage>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

class TPictureAhead {
public:
    TPictureAhead();
    ~TPictureAhead();  // the picture in hand is finished first
    TPictureAhead(const TPictureAhead&) = delete;
    TPictureAhead& operator=(const TPictureAhead&) = delete;

    // Starts on path (the name's bytes) once any picture in hand is done; it is
    // kept only when it has the size shown, and then scaled to scaleTo too
    // unless that is empty.
    void Prepare(const QByteArray& path, QSize shown, QSize scaleTo);
    // Whatever is prepared, or being prepared, is let go.
    void Drop();

    // For the start, while the window is being made, on a thread of its own
    // at the caller's priority: locate() names the folder of the picture the
    // window will show first, first() that picture in it (each empty for
    // none), and the picture is decoded at whatever size it has. locate() may
    // read what the window reads as it is made: that waits for WaitLocated().
    void PrepareFirst(std::function<QByteArray()> locate, std::function<QByteArray(const QByteArray&)> first);
    // Returns once locate() has returned.
    void WaitLocated();

    struct Picture {
        QImage full;
        QImage scaled;  // empty unless prepared for the view
    };
    // The picture at path: the one prepared when it was prepared from the
    // file as it stands now (the same file, size, modification and change
    // time), else decoded
    // here and now, with the decoder's errors. A picture in hand is finished
    // first, so that its memory is back in the pool for this one.
    Picture Take(const QByteArray& path);

    // How many Takes found their picture prepared; for tests and benchmarks.
    int PreparedTaken() const { return FPreparedTaken; }
    // Returns once nothing is being prepared; for tests and benchmarks.
    void WaitIdle();

private:
    struct Job {
        QByteArray path;
        QSize shown, scaleTo;
        bool anySize = false;  // kept whatever size it has
    };
    // cp -p, rsync -t and unpacked archives give a new picture the old one's
    // size and modification time: a file put in its place has another inode,
    // and one rewritten in place a later change time, which no one can set.
    struct Stamp {
        unsigned long long device = 0, inode = 0;
        long long size = -1, modified = 0, modifiedNs = 0, changed = 0, changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Ready {
        QByteArray path;
        Stamp stamp;
        Picture picture;
    };
    static Stamp StampOf(const QByteArray& path);
    static std::optional<Ready> Work(const Job& job) noexcept;
    void Run();
    void RunFirst(const std::function<QByteArray()>& locate, const std::function<QByteArray(const QByteArray&)>& first);
    void Finish(std::optional<Ready> ready);

    std::mutex FMutex;
    std::condition_variable FChanged;
    std::optional<Job> FJob;      // waiting to start
    bool FBusy = false;           // a job is in hand
    bool FDropInHand = false;     // and its picture is not wanted
    std::optional<Ready> FReady;  // the prepared picture
    bool FQuit = false;
    bool FLocating = false;       // the first picture's locate() has not returned
    int FPreparedTaken = 0;
    std::thread FFirst;
    std::thread FWorker;          // last: it starts once the rest is made
};

}  // namespace platform
