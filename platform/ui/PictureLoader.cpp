#include "PictureLoader.h"

#include <QFile>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "../bitmap/BitmapDecoder.h"
#include "../bitmap/BitmapErrors.h"

namespace platform {
namespace {

// Screenshots of one game share one size, so the memory of the picture just
// let go is exactly what the next needs: keeping a couple of such blocks
// spares the kernel from zeroing tens of megabytes per picture.
class PixelPool {
public:
    std::uint8_t* Take(std::size_t bytes) {
        {
            std::lock_guard lock(FMutex);
            for (auto it = FFree.begin(); it != FFree.end(); ++it) {
                if (it->bytes == bytes) {
                    std::uint8_t* p = it->data;
                    FFree.erase(it);
                    return p;
                }
            }
        }
        void* p = nullptr;
        if (::posix_memalign(&p, 64, bytes) != 0) return nullptr;
        return static_cast<std::uint8_t*>(p);
    }

    void Give(std::uint8_t* data, std::size_t bytes) {
        std::lock_guard lock(FMutex);
        if (FFree.size() >= kKept) {
            std::free(FFree.front().data);
            FFree.erase(FFree.begin());
        }
        FFree.push_back({data, bytes});
    }

private:
    struct Block {
        std::uint8_t* data;
        std::size_t bytes;
    };
    static constexpr std::size_t kKept = 2;
    std::mutex FMutex;
    std::vector<Block> FFree;
};

PixelPool& Pool() {
    static PixelPool* pool = new PixelPool;  // lives to the end: images may outlive static destructors
    return *pool;
}

struct Lease {
    std::uint8_t* data;
    std::size_t bytes;
};

void GiveBack(void* info) {
    auto* lease = static_cast<Lease*>(info);
    Pool().Give(lease->data, lease->bytes);
    delete lease;
}

}  // namespace

namespace {

bitmap::Allocator IntoPooledImage(QImage& image) {
    return [&image](int w, int h) {
        const std::size_t stride = std::size_t(w) * 4;
        const std::size_t total = stride * std::size_t(h);
        std::uint8_t* data = Pool().Take(total);
        if (data == nullptr) return bitmap::PixelBuffer{};
        auto* lease = new Lease{data, total};
        image = QImage(data, w, h, qsizetype(stride), QImage::Format_RGB32, GiveBack, lease);
        if (image.isNull()) {
            GiveBack(lease);
            return bitmap::PixelBuffer{};
        }
        return bitmap::PixelBuffer{data, stride};
    };
}

}  // namespace

QImage DecodePicture(std::span<const std::uint8_t> bytes) {
    QImage image;
    bitmap::DecodeBitmap(bytes, IntoPooledImage(image));
    return image;
}

QImage LoadPicture(const QString& path) {
    QImage image;
    bitmap::DecodeBitmapFile(QFile::encodeName(path).toStdString(), IntoPooledImage(image));
    return image;
}

}  // namespace platform
