#pragma once
// A picture folder and a thumbnail cache of a test's own, in a temporary
// folder: the cache's root is <temporary>/cache/thumbnails, so a test can
// change the folder that holds it too. While it lives, the sweep neither
// waits on the load of the machine the tests run on nor goes below it (a
// test of the pause or of the priority says so itself).
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <string>

#include "platform/picture/ThumbnailCache.h"
#include "platform/picture/ThumbnailWorker.h"
#include "tools/bmpwriter/MakeBmp.h"

namespace testsupport {

// While it lives, the sweep of every thumbnail worker made runs whatever
// else loads the machine: it waits for no free core, and its threads keep
// a priority a busy machine still gives time.
struct SweepUnhindered {
    SweepUnhindered() {
        platform::ThumbnailWorker::SetCoresBusyForTests([] { return false; });
        platform::ThumbnailWorker::SetSweepIdleForTests(false);
    }
    ~SweepUnhindered() {
        platform::ThumbnailWorker::SetCoresBusyForTests({});
        platform::ThumbnailWorker::SetSweepIdleForTests(true);
    }
    SweepUnhindered(const SweepUnhindered&) = delete;
    SweepUnhindered& operator=(const SweepUnhindered&) = delete;
};

class ThumbnailFolders {
    SweepUnhindered unhindered_;

public:
    ThumbnailFolders() { ::mkdir(Pictures().c_str(), 0700); }
    std::string Pictures() const { return QFile::encodeName(root_.path()).toStdString() + "/pictures"; }
    std::string CacheRoot() const { return QFile::encodeName(root_.path()).toStdString() + "/cache/thumbnails"; }
    std::string PicturePath(const std::string& name) const { return Pictures() + "/" + name; }

    // A screenshot of that size written now, and what its thumbnail stands for.
    platform::ThumbnailSource Picture(const std::string& name, int width, int height) const {
        bmpwriter::BmpSpec spec;
        spec.width = width;
        spec.height = height;
        bmpwriter::WriteBytes(PicturePath(name), bmpwriter::MakeBmp(spec));
        return platform::ThumbnailSource::Of(QByteArray::fromStdString(PicturePath(name))).value();
    }

    platform::ThumbnailCache OpenCache() const {
        platform::ThumbnailCache cache(CacheRoot());
        cache.Open();
        return cache;
    }

private:
    QTemporaryDir root_;
};

inline QByteArray ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
}

inline void WriteBytes(const std::string& path, const QByteArray& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
}

// The types of a PNG file's chunks, as often as each occurs.
inline std::multiset<std::string> PngChunkTypes(const QByteArray& png) {
    std::multiset<std::string> types;
    for (qsizetype at = 8; at + 8 <= png.size();) {
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i) length = length << 8 | std::uint8_t(png[at + i]);
        types.insert(png.mid(at + 4, 4).toStdString());
        at += 12 + qsizetype(length);
    }
    return types;
}

}  // namespace testsupport
