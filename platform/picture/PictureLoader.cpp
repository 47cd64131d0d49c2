#include "PictureLoader.h"

#include <QFile>
#include <atomic>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <utility>

#include "../bitmap/BitmapDecoder.h"
#include "../bitmap/BitmapErrors.h"
#include "SmoothScale.h"

namespace platform {
namespace {

constexpr std::size_t kMostBytesKeptBeside = std::size_t(64) << 20;

// Screenshots of one game share one size, so the memory of the picture just
// let go is exactly what the next needs: keeping one such block, already
// touched, spares the kernel from zeroing tens of megabytes per picture. Only
// a block of the size wanted next is kept (the size last asked for, or the one
// the work ahead expects), and none past the most kept beside the shown one;
// any other goes back to the system at once (blocks are mapped pages, so
// freeing them really returns them).
class PixelPool {
public:
    // The next picture will need bytes: a spare of any other size would only
    // sit in memory until then.
    void Expect(std::size_t bytes) {
        std::uint8_t* stale = nullptr;
        std::size_t staleBytes = 0;
        {
            std::lock_guard lock(mutex_);
            wanted_ = bytes;
            if (spare_ == nullptr || spareBytes_ == bytes) return;
            stale = std::exchange(spare_, nullptr);
            staleBytes = std::exchange(spareBytes_, 0);
        }
        Unmap(stale, staleBytes);
    }

    std::size_t SpareBytes() {
        std::lock_guard lock(mutex_);
        return spare_ != nullptr ? spareBytes_ : 0;
    }

    std::uint8_t* Take(std::size_t bytes) {
        std::uint8_t* stale = nullptr;
        std::size_t staleBytes = 0;
        {
            std::lock_guard lock(mutex_);
            wanted_ = bytes;
            if (spare_ != nullptr && spareBytes_ == bytes) return std::exchange(spare_, nullptr);
            stale = std::exchange(spare_, nullptr);
            staleBytes = spareBytes_;
        }
        if (stale != nullptr) Unmap(stale, staleBytes);
        blocksMapped_.fetch_add(1, std::memory_order_relaxed);
        return Map(bytes);
    }

    void LetSpareGo() {
        std::uint8_t* stale = nullptr;
        std::size_t staleBytes = 0;
        {
            std::lock_guard lock(mutex_);
            stale = std::exchange(spare_, nullptr);
            staleBytes = std::exchange(spareBytes_, 0);
        }
        if (stale != nullptr) Unmap(stale, staleBytes);
    }

    // A block of the pool's kind that never becomes the spare: for a picture
    // decoded only to be scaled, whose pages go back the moment it is let go.
    std::uint8_t* TakeApart(std::size_t bytes) { return Map(bytes); }
    void GiveApart(std::uint8_t* data, std::size_t bytes) { Unmap(data, bytes); }

    std::size_t MappedBytes() const { return mappedBytes_.load(std::memory_order_relaxed); }
    int BlocksMapped() const { return blocksMapped_.load(std::memory_order_relaxed); }

    void Give(std::uint8_t* data, std::size_t bytes) {
        std::uint8_t* drop = data;
        std::size_t dropBytes = bytes;
        {
            std::lock_guard lock(mutex_);
            if (bytes == wanted_ && bytes <= kMostBytesKeptBeside) {
                std::swap(drop, spare_);
                std::swap(dropBytes, spareBytes_);
            }
        }
        if (drop != nullptr) Unmap(drop, dropBytes);
    }

private:
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;
    // A big block takes whole huge pages from a boundary of one, so that none
    // of it falls back to small pages; what that adds is under one huge page.
    static std::size_t Mapped(std::size_t bytes) {
        return bytes < kHugePage ? bytes : (bytes + kHugePage - 1) / kHugePage * kHugePage;
    }
    std::uint8_t* Map(std::size_t bytes) {
        const std::size_t length = Mapped(bytes);
        const std::size_t slack = length == bytes && bytes < kHugePage ? 0 : kHugePage;
        void* p = ::mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        auto* start = static_cast<std::uint8_t*>(p);
        if (slack != 0) {
            auto* aligned = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) &
                                                            ~(std::uintptr_t(kHugePage) - 1));
            if (aligned > start) ::munmap(start, std::size_t(aligned - start));
            const std::size_t after = slack - std::size_t(aligned - start);
            if (after != 0) ::munmap(aligned + length, after);
            start = aligned;
        }
        Prepare(start, length);
        mappedBytes_.fetch_add(bytes, std::memory_order_relaxed);
        return start;
    }
    void Unmap(void* data, std::size_t bytes) {
        ::munmap(data, Mapped(bytes));
        mappedBytes_.fetch_sub(bytes, std::memory_order_relaxed);
    }

    // New memory costs a page fault every 4 KiB as the decoder first writes
    // it: tens of thousands for a 4K picture, most of its first decode. Huge
    // pages, where the kernel has them, cost a fraction; and the faults are
    // taken by the decoder's band threads, each on its own rows, so the
    // kernel's zeroing of them is shared out (making every page at once here,
    // even over threads of its own, costs more than that). A hint: a kernel
    // without huge pages leaves faulting as it was.
    static void Prepare(void* data, std::size_t bytes) {
        if (bytes < kHugePage) return;
#ifdef MADV_HUGEPAGE
        ::madvise(data, bytes, MADV_HUGEPAGE);
#endif
    }

    std::mutex mutex_;
    std::size_t wanted_ = 0;  // the size of the picture shown (or being loaded)
    std::uint8_t* spare_ = nullptr;
    std::size_t spareBytes_ = 0;
    // What the tests count: the pixel bytes mapped now, and the blocks mapped
    // for pictures the pool keeps (not those apart).
    std::atomic<std::size_t> mappedBytes_{0};
    std::atomic<int> blocksMapped_{0};
};

PixelPool& Pool() {
    static PixelPool* pool = new PixelPool;  // lives to the end: images may outlive static destructors
    return *pool;
}

struct Lease {
    std::uint8_t* data;
    std::size_t bytes;
    bool apart;  // never the spare
};

void GiveBack(void* info) {
    auto* lease = static_cast<Lease*>(info);
    if (lease->apart) {
        Pool().GiveApart(lease->data, lease->bytes);
    } else {
        Pool().Give(lease->data, lease->bytes);
    }
    delete lease;
}

}  // namespace

namespace {

std::size_t PixelBytes(QSize size) { return std::size_t(size.width()) * 4 * std::size_t(size.height()); }

struct Into {
    QSize only;  // refused is set, and no block taken, for a picture of another size (any size when empty)
    bool* refused = nullptr;
    bool apart = false;
    // Called once the headers are read and before the block is taken: what
    // it lets go can give the block.
    const std::function<void()>* beforeTaking = nullptr;
};

bitmap::Allocator IntoPooledImage(QImage& image, Into into = {}) {
    return [&image, into](int w, int h) {
        if (into.refused != nullptr && QSize(w, h) != into.only) {
            *into.refused = true;
            return bitmap::PixelBuffer{};
        }
        if (into.beforeTaking != nullptr && *into.beforeTaking) (*into.beforeTaking)();
        const std::size_t stride = std::size_t(w) * 4;
        const std::size_t total = stride * std::size_t(h);
        std::uint8_t* data = into.apart ? Pool().TakeApart(total) : Pool().Take(total);
        if (data == nullptr) return bitmap::PixelBuffer{};
        auto* lease = new (std::nothrow) Lease{data, total, into.apart};
        if (lease == nullptr) {
            if (into.apart) {
                Pool().GiveApart(data, total);
            } else {
                Pool().Give(data, total);
            }
            return bitmap::PixelBuffer{};
        }
        image = QImage(data, w, h, qsizetype(stride), QImage::Format_RGB32, GiveBack, lease);
        if (image.isNull()) {
            GiveBack(lease);
            return bitmap::PixelBuffer{};
        }
        return bitmap::PixelBuffer{data, stride};
    };
}

// Decodes path wanted only at size only: an empty image for another size.
QImage LoadOfSize(const QByteArray& path, Into into, const bitmap::Abandoned& abandoned) {
    QImage image;
    bool refused = false;
    into.refused = &refused;
    try {
        bitmap::DecodeBitmapFile(path.toStdString(), IntoPooledImage(image, into), abandoned);
    } catch (const bitmap::EOutOfResources&) {
        if (!refused) throw;
        return {};
    }
    return image;
}

}  // namespace

QImage LoadPicture(const QByteArray& path, const bitmap::Abandoned& abandoned) {
    QImage image;
    bitmap::DecodeBitmapFile(path.toStdString(), IntoPooledImage(image), abandoned);
    return image;
}

void LoadPictureInto(const QByteArray& path, QImage& picture) {
    const bitmap::Size size = bitmap::DecodeBitmapFile(path.toStdString(), [&picture](int w, int h) {
        const bool fits = picture.width() == w && picture.height() == h &&
                          picture.format() == QImage::Format_RGB32 && picture.isDetached();
        if (!fits) picture = QImage(w, h, QImage::Format_RGB32);
        if (picture.isNull()) return bitmap::PixelBuffer{};
        return bitmap::PixelBuffer{picture.bits(), std::size_t(picture.bytesPerLine())};
    });
    // An empty file decodes to nothing without asking for memory: what picture
    // held is the last file's, not this one's.
    if (size.width <= 0 || size.height <= 0) picture = QImage();
}

QImage LoadPicture(const QString& path) { return LoadPicture(QFile::encodeName(path)); }

QImage LoadPictureOfSize(const QByteArray& path, QSize only, const bitmap::Abandoned& abandoned) {
    return LoadOfSize(path, {only}, abandoned);
}

QImage LoadPictureOfSizeApart(const QByteArray& path, QSize only, const bitmap::Abandoned& abandoned) {
    return LoadOfSize(path, {only, nullptr, true}, abandoned);
}

QImage LoadPictureInPlaceOf(const QByteArray& path, QSize only, const std::function<void()>& letShownGo) {
    return LoadOfSize(path, {only, nullptr, false, &letShownGo}, {});
}

QImage LoadPictureView(const QByteArray& path, const std::function<QSize(QSize)>& viewFor, QSize& picture,
                       const bitmap::Abandoned& abandoned) {
    picture = {};
    const bitmap::BitmapRows rows(path.toStdString());
    picture = QSize(rows.PictureSize().width, rows.PictureSize().height);
    if (picture.isEmpty() || !rows.Ranged()) return {};
    const QSize view = viewFor(picture);
    if (view.isEmpty() || !SmoothScaledOfRowsTakes(picture, view)) return {};
    try {
        return SmoothScaledOfRows(picture, view, rows.PixelBytes(),
                                  [&](int first, int last, const bitmap::BitmapRows::Row& row) {
                                      // Asked as often as the decoder asks, about a slice of rows.
                                      rows.Read(first, last, [&](int y, const std::uint8_t* pixels) {
                                          if ((y - first) % 64 == 0 && abandoned && abandoned())
                                              throw bitmap::EAbandoned();
                                          row(y, pixels);
                                      });
                                  });
    } catch (const std::bad_alloc&) {
        throw bitmap::EOutOfResources();
    }
}

bool KeptBesideTheShown(QSize size) { return PixelBytes(size) <= kMostBytesKeptBeside; }

void ExpectPictureOfSize(QSize size) { Pool().Expect(PixelBytes(size)); }

void LetSparePixelsGo() { Pool().LetSpareGo(); }

std::size_t SparePixelBytesForTests() { return Pool().SpareBytes(); }
std::size_t MappedPixelBytesForTests() { return Pool().MappedBytes(); }
int PoolBlocksMappedForTests() { return Pool().BlocksMapped(); }

}  // namespace platform
