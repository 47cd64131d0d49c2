#include "PictureAhead.h"

#include <QCoreApplication>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "PictureLoader.h"
#include "SmoothScale.h"

namespace platform {

PictureAhead::PictureAhead() : worker_([this] { Run(); }) {
    mailbox_->to = this;
}

PictureAhead::~PictureAhead() {
    Abandon();
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        job_.reset();
    }
    wake_.notify_all();
    worker_.join();
    // Answers already posted go with this object's queued events.
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->to = nullptr;
}

PictureAhead::Flag PictureAhead::Ask() {
    Abandon();
    ready_.reset();  // its memory back in the pool before the next decode asks for it
    wanted_ = ++asked_;
    abandonWanted_ = std::make_shared<std::atomic<bool>>(false);
    return abandonWanted_;
}

void PictureAhead::Abandon() {
    if (abandonWanted_) abandonWanted_->store(true, std::memory_order_relaxed);
    abandonWanted_.reset();
    wanted_ = 0;
}

void PictureAhead::Prepare(const QByteArray& path, QSize shown, QSize scaleTo) {
    Flag abandoned = Ask();
    // Only a neighbour of the shown size is kept, so that is all the next
    // step can need: a spare block the size of a big picture stepped past
    // would stay resident for nothing. A step to a scaled view takes no
    // block at all (nor does the shown picture, held as its view).
    if (scaleTo.isEmpty()) {
        ExpectPictureOfSize(shown);
    } else {
        LetSparePixelsGo();
    }
    if (!KeptBesideTheShown(shown) && scaleTo.isEmpty()) {
        Abandon();  // too big to keep beside it: the step decodes it
        return;
    }
    askedWorker_ = wanted_;
    {
        std::lock_guard lock(mutex_);
        job_ = Job{wanted_, path, shown, scaleTo, false, std::move(abandoned), hook_};
    }
    wake_.notify_one();
}

void PictureAhead::Drop() {
    Abandon();
    ready_.reset();
}

PictureAhead::FirstReply PictureAhead::ExpectFirst() {
    FirstReply reply;
    reply.abandoned_ = Ask();
    reply.mailbox_ = mailbox_;
    reply.question_ = wanted_;
    reply.hook_ = hook_;
    firstOut_ = true;
    return reply;
}

void PictureAhead::Post(Mailbox& mailbox, Answer answer) noexcept {
    std::lock_guard lock(mailbox.mutex);
    if (answer.first) {
        mailbox.firstPosted = true;
    } else {
        mailbox.workerPosted = answer.question;
    }
    mailbox.posted.notify_all();
    PictureAhead* to = mailbox.to;
    if (to == nullptr) return;  // the window's side is gone: the answer goes here
    try {
        mailbox.inbox.push_back(std::move(answer));
        QMetaObject::invokeMethod(to, "TakePosted", Qt::QueuedConnection);
    } catch (...) {
        // No memory for the message: as an answer of nothing, the window decodes it.
    }
}

void PictureAhead::TakePosted() {
    std::vector<Answer> answers;
    {
        std::lock_guard lock(mailbox_->mutex);
        answers.swap(mailbox_->inbox);
    }
    for (Answer& answer : answers) Receive(std::move(answer));
}

void PictureAhead::Receive(Answer answer) {
    if (answer.first) {
        firstOut_ = false;
    } else if (answer.question > answered_) {
        answered_ = answer.question;
    }
    if (answer.question != wanted_) return;  // asked for something else meanwhile: dropped
    ready_ = std::move(answer.ready);
    abandonWanted_.reset();
    wanted_ = 0;
}

void PictureAhead::WaitIdle() {
    {
        std::unique_lock lock(mailbox_->mutex);
        mailbox_->posted.wait(lock, [this] {
            return mailbox_->workerPosted >= askedWorker_ && (!firstOut_ || mailbox_->firstPosted);
        });
    }
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

PictureAhead::Picture PictureAhead::Take(const QByteArray& path, const ViewFor& viewFor) {
    // An answer already posted is taken in; one still being worked is not waited for.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    std::optional<Ready> ready = std::exchange(ready_, std::nullopt);
    Abandon();
    if (ready && ready->path == path && ready->stamp == StampOf(path.constData())) {
        Picture picture = std::move(ready->picture);
        picture.size = ready->size;
        // A view alone made for another size than the view has now is no use.
        const bool fits = !picture.full.isNull() || (viewFor && picture.scaled.size() == viewFor(picture.size));
        if (fits) {
            ++preparedTaken_;
            return picture;
        }
    }
    ready.reset();  // its memory back in the pool before this decode asks for it
    if (viewFor) {
        QSize size;
        QImage view = LoadPictureView(path, viewFor, size);
        if (!view.isNull()) return {{}, std::move(view), size};
    }
    QImage full = LoadPicture(path);
    const QSize size = full.size();
    return {std::move(full), {}, size};
}

std::optional<PictureAhead::Ready> PictureAhead::Work(const Job& job) noexcept {
    const auto abandoned = [&job] {
        if (job.hook) job.hook();
        return job.abandoned->load(std::memory_order_relaxed);
    };
    try {
        if (job.abandoned->load(std::memory_order_relaxed)) return std::nullopt;
        // Stamped before the read: a file written meanwhile never passes for
        // the picture prepared from it.
        Ready ready{job.path, StampOf(job.path.constData()), {}, job.shown};
        if (ready.stamp.size < 0) return std::nullopt;
        // Of a picture the view shows scaled, the step needs the scaled view
        // alone: the window reads the whole picture again only when something
        // asks for it. A neighbour of another size is not kept: not decoded
        // either, so its memory is never taken.
        const bool viewAlone = !job.anySize && !job.scaleTo.isEmpty();
        if (viewAlone) {
            // Rows shrunk as they are read: no picture's memory at all.
            QSize size;
            const QSize shown = job.shown, scaleTo = job.scaleTo;
            QImage view = LoadPictureView(job.path, [shown, scaleTo](QSize s) { return s == shown ? scaleTo : QSize(); },
                                          size, abandoned);
            if (size != job.shown) return std::nullopt;
            if (!view.isNull()) {
                ready.size = size;
                ready.picture.scaled = std::move(view);
                if (job.abandoned->load(std::memory_order_relaxed)) return std::nullopt;
                return ready;
            }
            // Decoded whole, beside the shown picture: not past the size kept there.
            if (!KeptBesideTheShown(job.shown)) return std::nullopt;
        }
        QImage full = job.anySize ? LoadPicture(job.path, abandoned)
                      : viewAlone ? LoadPictureOfSizeApart(job.path, job.shown, abandoned)
                                  : LoadPictureOfSize(job.path, job.shown, abandoned);
        if (!job.anySize && full.size() != job.shown) return std::nullopt;
        ready.size = full.size();
        if (!job.scaleTo.isEmpty() && !job.abandoned->load(std::memory_order_relaxed))
            ready.picture.scaled = SmoothScaled(full, job.scaleTo);
        if (!viewAlone) ready.picture.full = std::move(full);
        full = QImage();  // a picture apart: its pages back to the system now
        // Let go here when abandoned meanwhile: its memory is back in the pool
        // before the answer reaches the window.
        if (job.abandoned->load(std::memory_order_relaxed)) return std::nullopt;
        return ready;
    } catch (...) {
        // A picture that fails is the user's to meet when they reach it: the
        // step there decodes it again and shows that error.
        return std::nullopt;
    }
}

void PictureAhead::Run() {
    // Below the window's own work; the decoder's band threads start from this
    // thread and share its place.
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || job_.has_value(); });
            if (quit_) return;
            job = *std::exchange(job_, std::nullopt);
        }
        Post(*mailbox_, Answer{job.question, false, Work(job)});
    }
}

PictureAhead::FirstReply& PictureAhead::FirstReply::operator=(FirstReply&& other) noexcept {
    if (this != &other) {
        Answer({});
        mailbox_ = std::move(other.mailbox_);
        question_ = other.question_;
        abandoned_ = std::move(other.abandoned_);
        hook_ = std::move(other.hook_);
    }
    return *this;
}

PictureAhead::FirstReply::~FirstReply() { Answer({}); }

void PictureAhead::FirstReply::Answer(const QByteArray& path) noexcept {
    if (!mailbox_) return;
    const std::shared_ptr<Mailbox> mailbox = std::move(mailbox_);
    std::optional<Ready> ready;
    if (!path.isEmpty()) ready = Work(Job{question_, path, {}, {}, true, abandoned_, hook_});
    Post(*mailbox, PictureAhead::Answer{question_, true, std::move(ready)});
}

}  // namespace platform
