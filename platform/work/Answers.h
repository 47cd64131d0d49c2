#pragma once
// Answers handed from working threads to the one thread that owns them. A
// thread puts an answer in a room made before its work began, so posting it
// needs no memory and never fails; the owner is woken through OwnerWake and
// takes what is in, in the order posted, on its own thread, through a typed
// callback. Once the owner closes the box, answers still on their way go to
// no one. Plain C++: how the owner's thread is woken is the owner's choice.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace work {

// How the owner's thread learns that answers are in. Wake is called from any
// thread, and must neither throw nor wait for the owner; what the owner's
// thread then runs is what it connected.
class OwnerWake {
public:
    virtual ~OwnerWake() = default;
    virtual void Wake() noexcept = 0;
    // On the owner's thread, before anything can wake it.
    void Connect(std::function<void()> onOwner) { onOwner_ = std::move(onOwner); }

protected:
    // On the owner's thread, as the wake arrives there.
    void OnOwner() const {
        if (onOwner_) onOwner_();
    }

private:
    std::function<void()> onOwner_;
};

template <class Answer>
class Answers {
    static_assert(std::is_nothrow_move_constructible_v<Answer>, "an answer moves into its room without failing");
    using Places = std::list<std::optional<Answer>>;
    struct Box {
        std::mutex mutex;
        std::condition_variable roomBack;  // a spare room given back, or the owner gone
        Places in;                         // posted, not yet taken
        Places spare;                      // rooms made beforehand, for a thread refused memory
        std::size_t keptRooms = 0;
        OwnerWake* wake = nullptr;         // null once the owner is gone
    };

public:
    // One answer's place, made before the work whose answer it will hold.
    class Room {
    public:
        Room() = default;
        explicit operator bool() const { return !place_.empty(); }

    private:
        friend Answers;
        std::shared_ptr<Box> box_;
        Places place_;
    };

    using Take = std::function<void(Answer&&)>;

    // keptRooms: rooms made now and kept as answers are taken, one for each
    // thread that may be refused memory as it posts (Room). On the owner's thread.
    Answers(OwnerWake& wake, Take take, std::size_t keptRooms = 0) : take_(std::move(take)) {
        box_->wake = &wake;
        box_->keptRooms = keptRooms;
        for (std::size_t i = 0; i < keptRooms; ++i) box_->spare.emplace_back();
    }
    ~Answers() { Close(); }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    // A room, on any thread; throws when there is no memory for one.
    Room MakeRoom() const {
        Room room;
        room.place_.emplace_back();
        room.box_ = box_;
        return room;
    }
    // A room on any thread, never refused: made now, or else one of the rooms
    // kept, waited for until the owner gives one back. Empty once the owner is gone.
    Room RoomWhatever(const std::function<void()>& beforeMaking = {}) const noexcept {
        try {
            if (beforeMaking) beforeMaking();
            return MakeRoom();
        } catch (...) {
        }
        Room room;
        std::unique_lock lock(box_->mutex);
        box_->roomBack.wait(lock, [this] { return !box_->spare.empty() || box_->wake == nullptr; });
        if (box_->wake == nullptr) return room;
        room.place_.splice(room.place_.end(), box_->spare, box_->spare.begin());
        room.box_ = box_;  // a copy of a pointer: it allocates nothing
        return room;
    }

    // On any thread: the answer into its room, the owner woken. With the
    // owner gone, or the room empty, the answer goes nowhere.
    static void Post(Room&& room, Answer&& answer) noexcept {
        if (!room) return;
        const std::shared_ptr<Box> box = std::move(room.box_);
        room.place_.front().emplace(std::move(answer));
        const std::lock_guard lock(box->mutex);
        if (box->wake == nullptr) return;  // the place goes with the room, here
        box->in.splice(box->in.end(), room.place_);
        box->wake->Wake();
    }

    // On the owner's thread: each answer in, in the order posted. An exception
    // from take leaves the answers after it in for the next time.
    void TakeAll() {
        Places taking;
        {
            const std::lock_guard lock(box_->mutex);
            taking.swap(box_->in);
        }
        struct Rest {
            Box& box;
            Places& left;
            ~Rest() {
                if (left.empty()) return;
                const std::lock_guard lock(box.mutex);
                box.in.splice(box.in.begin(), left);
            }
        } rest{*box_, taking};
        while (!taking.empty()) {
            Answer answer = std::move(*taking.front());
            GiveBack(taking);
            take_(std::move(answer));
        }
    }

    // The owner goes: later answers go to no one, and no thread waits for a room.
    void Close() {
        {
            const std::lock_guard lock(box_->mutex);
            box_->wake = nullptr;
            box_->in.clear();
        }
        box_->roomBack.notify_all();
    }

private:
    // The front of taking, emptied: kept for a thread refused memory, or let go here.
    void GiveBack(Places& taking) {
        taking.front().reset();
        bool kept = false;
        {
            const std::lock_guard lock(box_->mutex);
            if (box_->spare.size() < box_->keptRooms) {
                box_->spare.splice(box_->spare.end(), taking, taking.begin());
                kept = true;
            }
        }
        if (kept) {
            box_->roomBack.notify_one();
        } else {
            taking.pop_front();
        }
    }

    const std::shared_ptr<Box> box_ = std::make_shared<Box>();
    const Take take_;
};

}  // namespace work
