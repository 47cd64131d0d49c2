#include "PictureAhead.h"

#include "../system/OwnerWakes.h"
#include "PictureLoader.h"
#include "SmoothScale.h"

namespace platform {

// Below the window's own work; the decoder's band threads start from the
// worker's thread and share its place. Going, the decode is abandoned at its
// next slice of rows and ended before the window's side goes.
PictureAhead::PictureAhead()
    : worker_({.atEnd = work::AtEnd::Abandon, .latestOnly = true, .nice = 10, .startAtOnce = true},
              std::make_unique<QueuedWake>(),
              [](Job& job, const work::Ticket& ticket) { return Work(job, ticket); },
              [this](Answer&& answer) { ready_ = std::move(answer); }) {}

PictureAhead::~PictureAhead() = default;

void PictureAhead::Forget() {
    worker_.Forget();
    ready_.reset();  // its memory back in the pool before the next decode asks for it
}

void PictureAhead::Prepare(const QByteArray& path, QSize shown, QSize scaleTo) {
    Forget();
    // Only a neighbour of the shown size is kept, so that is all the next
    // step can need: a spare block the size of a big picture stepped past
    // would stay resident for nothing. A step to a scaled view takes no
    // block at all (nor does the shown picture, held as its view).
    if (scaleTo.isEmpty()) {
        ExpectPictureOfSize(shown);
    } else {
        LetSparePixelsGo();
    }
    // Too big to keep beside it: the step decodes it.
    if (!KeptBesideTheShown(shown) && scaleTo.isEmpty()) return;
    worker_.Ask(Job{path, shown, scaleTo, false, hook_});
}

void PictureAhead::Drop() { Forget(); }

PictureAhead::FirstReply PictureAhead::ExpectFirst() {
    Forget();
    FirstReply reply;
    reply.promise_ = worker_.Promised();
    reply.hook_ = hook_;
    return reply;
}

void PictureAhead::WaitIdle() { worker_.WaitIdle(); }

PictureAhead::Picture PictureAhead::Take(const QByteArray& path, const ViewFor& viewFor) {
    // An answer already posted is taken in; one still being worked is not waited for.
    worker_.TakeAnswers();
    std::optional<Ready> ready = std::exchange(ready_, std::nullopt);
    worker_.Forget();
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

PictureAhead::Answer PictureAhead::Work(const Job& job, const work::Ticket& ticket) noexcept {
    const auto abandoned = [&job, &ticket] {
        if (job.hook) job.hook();
        return ticket.Abandoned();
    };
    try {
        if (ticket.Abandoned()) return std::nullopt;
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
                if (ticket.Abandoned()) return std::nullopt;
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
        if (!job.scaleTo.isEmpty() && !ticket.Abandoned())
            ready.picture.scaled = SmoothScaled(full, job.scaleTo);
        if (!viewAlone) ready.picture.full = std::move(full);
        full = QImage();  // a picture apart: its pages back to the system now
        // Let go here when abandoned meanwhile: its memory is back in the pool
        // before the answer reaches the window.
        if (ticket.Abandoned()) return std::nullopt;
        return ready;
    } catch (...) {
        // A picture that fails is the user's to meet when they reach it: the
        // step there decodes it again and shows that error.
        return std::nullopt;
    }
}

void PictureAhead::FirstReply::Answer(const QByteArray& path) noexcept {
    if (!promise_) return;
    const work::Ticket ticket = promise_.GetTicket();
    PictureAhead::Answer ready;
    if (!path.isEmpty()) ready = Work(Job{path, {}, {}, true, hook_}, ticket);
    promise_.Keep(std::move(ready));
}

}  // namespace platform
