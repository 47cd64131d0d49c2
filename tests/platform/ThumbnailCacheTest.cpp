// The thumbnail cache as the desktop shares it: names and keys as GLib and
// gdk-pixbuf (what file managers use) make and read them, and what another
// program left there taken only when it is fresh, small and in a private folder.
#include <QDir>
#include <QFile>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/picture/ThumbnailCache.h"
#include "platform/picture/ThumbnailMaker.h"
#include "platform/picture/ThumbnailPng.h"
#include "platform/system/AtomicFile.h"
#include "tests/support/TestEnvironment.h"
#include "tests/platform/ThumbnailFixture.h"

namespace {

using platform::ThumbnailCache;
using platform::ThumbnailFlavour;
using platform::ThumbnailSource;
using testsupport::ThumbnailFolders;

// Checks the cache from both sides: what Write leaves on disk is read with gdk-pixbuf, and files
// placed there by gdk-pixbuf, Qt or the test itself are offered to Read and HasFresh.
// ThumbnailFolders gives a test its own picture folder and cache root; its Picture writes a file
// and returns the source whose URI, time, size and stamp a thumbnail must match. The cache is
// opened before a file is placed, as the folders must exist by then. The other tests cover names,
// sizes, the freshness rule, and who may own or change the folders. This counter is raised by the
// fsync that the write test puts in place.
int gSyncs = 0;

TEST(ThumbnailNames, TheUriIsEscapedAsGLibEscapesItForEveryByte) {
    // Starts at 1 because a zero byte would end the C string handed to GLib. Bytes above 127 are
    // tried alone, so the path is often not valid UTF-8, which a file name need not be.
    for (int byte = 1; byte < 256; ++byte) {
        const QByteArray path = QByteArray("/home/p/eq") + char(byte) + "1.bmp";
        // GLib gives null for a path that is not absolute, hence the leading slash above. The
        // string it returns belongs to the caller and is freed in each round.
        gchar* theirs = g_filename_to_uri(path.constData(), nullptr, nullptr);
        ASSERT_NE(theirs, nullptr) << byte;
        EXPECT_EQ(platform::ThumbnailUri(path), QByteArray(theirs)) << "byte " << byte;
        g_free(theirs);
    }
}

TEST(ThumbnailNames, TheNameIsTheMd5OfTheUri) {
    // The standard's own example.
    EXPECT_EQ(platform::ThumbnailName("file:///home/jens/photos/me.png"), "c6ee772d9e49320e97ec29a7eb5b1697.png");
}

TEST(ThumbnailSize, TheShapeIsKeptAndNothingEnlarged) {
    // The longest side is brought down to the limit and the other follows: 1920x1080 at 256 gives
    // 1080 * 256 / 1920 = 144. For 5000x3 the short side would be 0.15, so it is held at 1. A
    // picture with no area gives the invalid QSize, which is not the same as 0x0.
    const struct {
        QSize picture;
        int longest;
        QSize thumbnail;
    } rows[] = {
        {{1920, 1080}, 256, {256, 144}}, {{1920, 1080}, 128, {128, 72}}, {{1080, 1920}, 256, {144, 256}},
        {{3840, 2160}, 256, {256, 144}}, {{256, 100}, 256, {256, 100}},  {{200, 120}, 256, {200, 120}},
        {{257, 257}, 256, {256, 256}},   {{5000, 3}, 256, {256, 1}},     {{0, 0}, 256, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.picture.width()) + "x" + std::to_string(row.picture.height()));
        EXPECT_EQ(platform::ThumbnailSize(row.picture, row.longest), row.thumbnail);
    }
}

TEST(ThumbnailCache, AThumbnailIsWrittenAsFileManagersReadIt) {
    ThumbnailFolders folders;
    ThumbnailCache cache = folders.OpenCache();
    ASSERT_TRUE(cache.Usable());
    const ThumbnailSource source = folders.Picture("eq000001.bmp", 1920, 1080);
    QImage thumbnail(256, 144, QImage::Format_RGB32);
    thumbnail.fill(QColor(10, 200, 30));
    platform::ReplaceSteps counting;
    // Counts the call and then makes the real one, so the write itself goes on as usual. The
    // counter is a global, so the lambda needs no capture.
    counting.fsync = [](int fd) { return ++gSyncs, ::fsync(fd); };
    const platform::ReplaceSteps before = platform::SetReplaceSteps(counting);
    const bool written = cache.Write(source, ThumbnailFlavour::Large, thumbnail, {1920, 1080});
    // The earlier steps go back before the first assertion on the result: a failing ASSERT leaves
    // the test at once, and the counting step would stay in place for the tests after it.
    platform::SetReplaceSteps(before);
    ASSERT_TRUE(written);
    EXPECT_EQ(gSyncs, 0) << "a thumbnail lost to a crash is made again: it is not worth a sync";

    const std::string path = cache.PathOf(source, ThumbnailFlavour::Large);
    EXPECT_EQ(path, cache.Root() + "/large/" + platform::ThumbnailName(source.uri).toStdString());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits together with setuid, setgid and
    // sticky, so none of these may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The empty name is the root itself. The folders for normal thumbnails and for failures must
    // be there and private too, although only a large thumbnail was written.
    for (const char* folder : {"", "/large", "/normal", "/fail"}) {
        ASSERT_EQ(::stat((cache.Root() + folder).c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
    // Hidden files are listed as well, since a temporary whose name starts with a dot would
    // otherwise go unseen.
    EXPECT_EQ(QDir(QString::fromStdString(cache.Root() + "/large")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QString::fromLatin1(platform::ThumbnailName(source.uri))})
        << "nothing but the thumbnail: no temporary left";

    GError* error = nullptr;
    // A reader that shares no code with the cache: gdk-pixbuf hands out each text of a PNG as an
    // option named "tEXt::" and the key.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    ASSERT_NE(pixbuf, nullptr) << (error != nullptr ? error->message : "");
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), 256);
    EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), 144);
    const auto option = [pixbuf](const char* key) {
        const gchar* value = gdk_pixbuf_get_option(pixbuf, key);
        return value != nullptr ? QByteArray(value) : QByteArray("<none>");
    };
    EXPECT_EQ(option("tEXt::Thumb::URI"), source.uri);
    EXPECT_EQ(option("tEXt::Thumb::MTime"), QByteArray::number(source.modified));
    EXPECT_EQ(option("tEXt::Thumb::Size"), QByteArray::number(source.size));
    EXPECT_EQ(option("tEXt::Thumb::Image::Width"), "1920");
    EXPECT_EQ(option("tEXt::Thumb::Image::Height"), "1080");
    EXPECT_TRUE(option("tEXt::Software").startsWith("Lumivale ")) << option("tEXt::Software").constData();
    EXPECT_EQ(option("tEXt::X-Lumivale::Stamp"), platform::StampText(source.stamp));
    g_object_unref(pixbuf);
    // Plain tEXt, not the zTXt Qt's writer gives long values: some readers know no other.
    EXPECT_EQ(testsupport::PngChunkTypes(testsupport::ReadBytes(path)).count("zTXt"), 0u);
    // One more than the seven keys read above, so the writer also stores a text this test does not
    // look at. Adding or dropping a key in the writer means changing this number.
    EXPECT_EQ(testsupport::PngChunkTypes(testsupport::ReadBytes(path)).count("tEXt"), 8u);

    const std::optional<QImage> back = cache.Read(source, ThumbnailFlavour::Large);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->size(), QSize(256, 144));
    // PNG is lossless, so the colour must come back exactly, not nearly.
    EXPECT_EQ(back->pixelColor(100, 100), QColor(10, 200, 30));
    EXPECT_FALSE(cache.Read(source, ThumbnailFlavour::Normal).has_value()) << "each size in its own folder";
}

TEST(ThumbnailCache, AThumbnailAFileManagerWroteIsTaken) {
    ThumbnailFolders folders;
    ThumbnailCache cache = folders.OpenCache();
    const ThumbnailSource source = folders.Picture("eq000002.bmp", 640, 480);
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 128, 96);
    // The colour is packed as red, green, blue, alpha: 0x30, 0x50, 0xF0 and an opaque 0xFF. The
    // pixbuf has no alpha channel, so only the first three come back below.
    gdk_pixbuf_fill(pixbuf, 0x3050F0FF);
    const QByteArray mtime = QByteArray::number(source.modified);
    GError* error = nullptr;
    // Saved straight to the cache's path, past Write, so neither our stamp nor a size is in it.
    // The keys and values form a variable argument list that must end with the null pointer.
    ASSERT_TRUE(gdk_pixbuf_save(pixbuf, cache.PathOf(source, ThumbnailFlavour::Normal).c_str(), "png", &error,
                                "tEXt::Thumb::URI", source.uri.constData(), "tEXt::Thumb::MTime", mtime.constData(),
                                nullptr))
        << (error != nullptr ? error->message : "");
    g_object_unref(pixbuf);
    const std::optional<QImage> read = cache.Read(source, ThumbnailFlavour::Normal);
    ASSERT_TRUE(read.has_value()) << "no Thumb::Size, as GNOME's older writers leave it out";
    EXPECT_EQ(read->size(), QSize(128, 96));
    EXPECT_EQ(read->pixelColor(5, 5), QColor(0x30, 0x50, 0xF0));
}

TEST(ThumbnailFreshness, EachKeyThereMustSayThePictureAsItStands) {
    // Filled in by hand, with no file behind it: KeysSayFresh compares the keys with these values
    // alone.
    ThumbnailSource source;
    source.uri = "file:///pictures/eq000001.bmp";
    source.modified = 1714566896;
    source.size = 6220854;
    source.stamp = {64769, 1234, 6220854, 1714566896123456789, 1714566896123456789};
    const QByteArray uri = source.uri, mtime = "1714566896", size = "6220854", stamp = platform::StampText(source.stamp);
    // Differs from the source's stamp in the inode only, so time and size still agree and nothing
    // but the stamp can tell the two files apart.
    platform::FileStamp other = source.stamp;
    ++other.inode;
    const struct {
        const char* name;
        // In the order URI, MTime, Size, our stamp. The first two must be there and agree; the
        // last two may be missing, but count against the thumbnail when they are there and differ.
        // A fraction after the MTime is ignored as long as digits follow the dot.
        platform::ThumbnailKeys keys;
        bool fresh;
    } rows[] = {
        {"every key, each agreeing", {uri, mtime, size, stamp}, true},
        {"the standard's keys alone", {uri, mtime, size, {}}, true},
        {"no Size", {uri, mtime, {}, {}}, true},
        {"no Size, our stamp agreeing", {uri, mtime, {}, stamp}, true},
        {"no URI", {{}, mtime, size, stamp}, false},
        {"another URI", {uri + "x", mtime, size, stamp}, false},
        {"the URI's folder alone", {"file:///pictures/", mtime, size, stamp}, false},
        {"no MTime", {uri, {}, size, stamp}, false},
        {"an earlier MTime", {uri, "1714566895", size, stamp}, false},
        {"a later MTime", {uri, "1714566897", size, stamp}, false},
        {"MTime with a fraction", {uri, mtime + ".789123", size, stamp}, true},
        {"MTime with a dot alone", {uri, mtime + ".", size, stamp}, false},
        {"another Size", {uri, mtime, size + "0", stamp}, false},
        {"a Size one byte short", {uri, mtime, "6220853", stamp}, false},
        {"a Size with a sign", {uri, mtime, "+" + size, stamp}, false},
        {"another file's stamp", {uri, mtime, size, platform::StampText(other)}, false},
        {"a stamp of no file", {uri, mtime, size, platform::StampText(platform::FileStamp{})}, false},
        {"nothing at all", {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::KeysSayFresh(row.keys, source), row.fresh);
    }
}

TEST(ThumbnailCache, AThumbnailThatIsNotOfThePictureAsItStandsIsNotTaken) {
    ThumbnailFolders folders;
    ThumbnailCache cache = folders.OpenCache();
    const ThumbnailSource source = folders.Picture("eq000003.bmp", 300, 200);
    const QByteArray mtime = QByteArray::number(source.modified), size = QByteArray::number(source.size);
    // The stamp of a file that had the same name, second and size but another inode, as when a
    // picture is replaced within one second.
    platform::FileStamp before = source.stamp;
    ++before.inode;
    const QByteArray stampBefore = platform::StampText(before);
    // The rules of the table above once more, this time with the keys going through a real PNG, so
    // that finding them in the file is tested along with judging them.
    const struct {
        const char* name;
        platform::PngTexts keys;
        bool taken;
    } rows[] = {
        {"fresh", {{"Thumb::URI", source.uri}, {"Thumb::MTime", mtime}, {"Thumb::Size", size}}, true},
        {"no Size", {{"Thumb::URI", source.uri}, {"Thumb::MTime", mtime}}, true},
        {"an empty Size", {{"Thumb::URI", source.uri}, {"Thumb::MTime", mtime}, {"Thumb::Size", ""}}, true},
        {"an empty URI", {{"Thumb::URI", ""}, {"Thumb::MTime", mtime}}, false},
        {"an empty MTime", {{"Thumb::URI", source.uri}, {"Thumb::MTime", ""}}, false},
        {"another file's", {{"Thumb::URI", source.uri + "x"}, {"Thumb::MTime", mtime}}, false},
        {"older", {{"Thumb::URI", source.uri}, {"Thumb::MTime", QByteArray::number(source.modified - 1)}}, false},
        {"another size", {{"Thumb::URI", source.uri}, {"Thumb::MTime", mtime}, {"Thumb::Size", size + "0"}}, false},
        {"no MTime", {{"Thumb::URI", source.uri}}, false},
        {"no URI", {{"Thumb::MTime", mtime}}, false},
        {"MTime with a fraction, as tumbler writes it", {{"Thumb::URI", source.uri}, {"Thumb::MTime", mtime + ".789123"}},
         true},
        {"MTime with a fraction of nothing", {{"Thumb::URI", source.uri}, {"Thumb::MTime", mtime + ".0"}}, true},
        {"an older MTime with a fraction",
         {{"Thumb::URI", source.uri}, {"Thumb::MTime", QByteArray::number(source.modified - 1) + ".999999"}}, false},
        {"MTime with a dot alone", {{"Thumb::URI", source.uri}, {"Thumb::MTime", mtime + "."}}, false},
        {"MTime with more after it", {{"Thumb::URI", source.uri}, {"Thumb::MTime", mtime + "0"}}, false},
        {"MTime with text after its fraction", {{"Thumb::URI", source.uri}, {"Thumb::MTime", mtime + ".5s"}}, false},
        {"MTime with a sign", {{"Thumb::URI", source.uri}, {"Thumb::MTime", "+" + mtime}}, false},
        {"MTime with a leading zero", {{"Thumb::URI", source.uri}, {"Thumb::MTime", "0" + mtime}}, false},
        // Ours say the file in full: the same second and size, but another file there.
        {"ours, of the file as it stands",
         {{"Thumb::URI", source.uri}, {"Thumb::MTime", mtime}, {"Thumb::Size", size}, {"X-Lumivale::Stamp", platform::StampText(source.stamp)}},
         true},
        {"ours, of another file at the name in the same second",
         {{"Thumb::URI", source.uri}, {"Thumb::MTime", mtime}, {"Thumb::Size", size}, {"X-Lumivale::Stamp", stampBefore}},
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(Qt::gray);
        // Each row overwrites the file of the row before at the same path, so the result is due to
        // this row's keys alone.
        testsupport::WriteBytes(cache.PathOf(source, ThumbnailFlavour::Large), platform::EncodePng(image, row.keys));
        EXPECT_EQ(cache.Read(source, ThumbnailFlavour::Large).has_value(), row.taken);
        // The sweep's check of the keys alone, without the pixels, judges alike.
        EXPECT_EQ(cache.HasFresh(source, ThumbnailFlavour::Large), row.taken);
    }
    // Keys where only a decoder finds them (Qt's writer compresses the long URI) are judged by it.
    const std::string path = cache.PathOf(source, ThumbnailFlavour::Large);
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(Qt::gray);
    image.setText(QStringLiteral("Thumb::MTime"), QString::fromLatin1(mtime));
    // Both a matching and a wrong URI are tried: a check that gave up on compressed keys would
    // fail the first, and one that ignored them would fail the second.
    for (const QByteArray& uri : {source.uri, source.uri + "x"}) {
        SCOPED_TRACE(uri.toStdString());
        image.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(uri));
        ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        // Guards the test itself: the one plain text is the MTime. Were the URI plain too, the
        // keys could be found without a decoder and this case would show nothing.
        ASSERT_EQ(testsupport::PngChunkTypes(testsupport::ReadBytes(path)).count("tEXt"), 1u) << "the URI compressed";
        EXPECT_EQ(cache.HasFresh(source, ThumbnailFlavour::Large), uri == source.uri);
    }
}

TEST(ThumbnailCache, AnOversizedThumbnailIsRefusedBeforeItIsDecoded) {
    ThumbnailFolders folders;
    ThumbnailCache cache = folders.OpenCache();
    const ThumbnailSource source = folders.Picture("eq000004.bmp", 300, 200);
    // Both needed keys are right in each row below, so a refusal can only come from the size of
    // the picture or of the file.
    const platform::PngTexts keys{{"Thumb::URI", source.uri}, {"Thumb::MTime", QByteArray::number(source.modified)}};
    platform::PngTexts padded = keys;
    // The comment's text alone is 1,048,576 bytes, so with the rest of the PNG around it the file
    // is over a mebibyte, although the picture is only 16x16.
    padded.emplace_back("Comment", QByteArray(1 << 20, 'x'));
    const struct {
        const char* name;
        QSize size;
        platform::PngTexts keys;
        bool taken;
    } rows[] = {
        {"1024 wide", {1024, 1}, keys, true},
        {"1025 wide", {1025, 1}, keys, false},
        {"1025 high", {1, 1025}, keys, false},
        {"over a mebibyte", {16, 16}, padded, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QImage image(row.size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        testsupport::WriteBytes(cache.PathOf(source, ThumbnailFlavour::Large), platform::EncodePng(image, row.keys));
        EXPECT_EQ(cache.Read(source, ThumbnailFlavour::Large).has_value(), row.taken);
    }
    // A header that claims a huge picture over a body of nothing: refused by
    // its word, as no decoder is asked.
    QByteArray lying = platform::EncodePng(QImage(2, 2, QImage::Format_RGB32), keys);
    // The width is a big-endian number at bytes 16 to 19, after the 8-byte signature and the
    // header chunk's length and type. 00 01 00 00 is 65,536; the height that follows stays 2.
    lying[16] = '\x00', lying[17] = '\x01', lying[18] = '\x00', lying[19] = '\x00';  // 65,536 wide
    EXPECT_EQ(platform::PngHeaderSize(lying), QSize(65536, 2));
    testsupport::WriteBytes(cache.PathOf(source, ThumbnailFlavour::Large), lying);
    EXPECT_FALSE(cache.Read(source, ThumbnailFlavour::Large).has_value());
    // The text is longer than the 24 bytes that reach to the end of the height, so it is refused
    // for its signature and not for being short.
    EXPECT_FALSE(platform::PngHeaderSize("GIF89a, not a PNG at all, and long enough").has_value());
}

TEST(ThumbnailCache, AThumbnailThatIsNotARegularFileIsRefusedWithoutWaiting) {
    ThumbnailFolders folders;
    ThumbnailCache cache = folders.OpenCache();
    const ThumbnailSource source = folders.Picture("eq000005.bmp", 300, 200);
    const std::string path = cache.PathOf(source, ThumbnailFlavour::Large);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(cache.Read(source, ThumbnailFlavour::Large).has_value());  // a FIFO with no writer would block
    ::unlink(path.c_str());
    // The FIFO had to be unlinked first, since mkdir fails on a name that is taken. A folder can
    // be opened for reading like a file, so a successful open alone does not prove a thumbnail.
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    EXPECT_FALSE(cache.Read(source, ThumbnailFlavour::Large).has_value());
}

// Who may change the cache decides whether it is used at all: a row's change
// to a folder that was private, against the same cache untouched.
TEST(ThumbnailCache, ACacheAnotherUserCouldChangeIsNotUsed) {
    // Without root this fails instead of skipping, so a run that could not test the foreign owner
    // does not pass unnoticed.
    ASSERT_EQ(::geteuid(), 0u) << "giving a folder to another user needs root (CI runs as root)";
    const struct {
        const char* name;
        const char* folder;  // under the cache's root; ".." is the folder that holds it
        mode_t mode;
        bool otherOwner;
    } rows[] = {
        {"untouched", "", 0700, false},
        {"root writable by all", "", 0777, false},
        {"large writable by its group", "/large", 0770, false},
        {"fail writable by all", "/fail", 0733, false},
        {"the cache home writable by all", "/..", 0777, false},
        {"root readable by all", "", 0755, false},
        {"root of another user", "", 0700, true},
        {"normal of another user", "/normal", 0700, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ThumbnailFolders folders;
        const ThumbnailSource source = folders.Picture("eq000006.bmp", 300, 200);
        {
            // Made while the folders are still private, so there is a fresh thumbnail to find:
            // when Read returns nothing below, it is because of the row's change.
            ThumbnailCache maker = folders.OpenCache();
            ASSERT_TRUE(maker.Usable());
            ASSERT_TRUE(maker.Write(source, ThumbnailFlavour::Large, QImage(30, 20, QImage::Format_RGB32), {300, 200}));
        }
        const std::string folder = folders.CacheRoot() + row.folder;
        ASSERT_EQ(::chmod(folder.c_str(), row.mode), 0);
        if (row.otherOwner) {
            ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        }
        // Being readable by others does no harm to the decision; being writable by them or owned
        // by another does. The two good rows are picked by name, so renaming one means changing it
        // here as well.
        const bool trusted = std::string(row.name) == "untouched" || std::string(row.name) == "root readable by all";
        // Opened anew after the change, so that the folders are judged as they stand now and not
        // as the maker found them.
        ThumbnailCache cache = folders.OpenCache();
        EXPECT_EQ(cache.Usable(), trusted);
        EXPECT_EQ(cache.Read(source, ThumbnailFlavour::Large).has_value(), trusted);
        // A second picture with no thumbnail yet: a file at its path can only come from the Write
        // below, which must leave none when the cache is refused.
        const ThumbnailSource other = folders.Picture("eq000007.bmp", 300, 200);
        EXPECT_EQ(cache.Write(other, ThumbnailFlavour::Large, QImage(30, 20, QImage::Format_RGB32), {300, 200}),
                  trusted);
        EXPECT_EQ(QFile::exists(QString::fromStdString(cache.PathOf(other, ThumbnailFlavour::Large))), trusted);
        EXPECT_EQ(cache.WriteFailure(other), trusted);
        // Asked after WriteFailure, so in a usable cache the failure just noted is found, while a
        // refused one neither notes nor reports any.
        EXPECT_EQ(cache.HasFailure(other), trusted);
    }
}

// A file manager names a thumbnail after the folder as it is: the same
// picture reached as "/a//b/./" or through a link to its folder is the same
// thumbnail.
TEST(ThumbnailNames, TheUriIsMadeFromTheCanonicalFolder) {
    ThumbnailFolders folders;
    const ThumbnailSource plain = folders.Picture("eq000010.bmp", 30, 20);
    EXPECT_EQ(plain.uri, platform::ThumbnailUri(QByteArray::fromStdString(folders.PicturePath("eq000010.bmp"))));
    const std::string pictures = folders.Pictures();
    // Cuts off the last part, "/pictures", which leaves the temporary folder that holds it; the
    // link is made beside the pictures.
    const std::string root = pictures.substr(0, pictures.rfind('/'));
    ASSERT_EQ(::symlink(pictures.c_str(), (root + "/linked").c_str()), 0);
    for (const std::string& reached : {root + "//pictures/./eq000010.bmp", root + "/pictures//eq000010.bmp",
                                       root + "/linked/eq000010.bmp", root + "/pictures/../pictures/eq000010.bmp"}) {
        SCOPED_TRACE(reached);
        const std::optional<ThumbnailSource> source = ThumbnailSource::Of(QByteArray::fromStdString(reached));
        ASSERT_TRUE(source.has_value());
        EXPECT_EQ(source->uri, plain.uri);
        EXPECT_EQ(source->path, QByteArray::fromStdString(reached));  // the file is still read where it was named
    }
    // A link to a picture is a thumbnail of its own name, as a file manager shows it.
    ASSERT_EQ(::symlink((pictures + "/eq000010.bmp").c_str(), (pictures + "/eq000011.bmp").c_str()), 0);
    const std::optional<ThumbnailSource> link = ThumbnailSource::Of(QByteArray::fromStdString(pictures + "/eq000011.bmp"));
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->uri, platform::ThumbnailUri(QByteArray::fromStdString(pictures + "/eq000011.bmp")));
}

// A cache that cannot be used says why, in a line for the user.
TEST(ThumbnailCache, ARefusedCacheSaysWhy) {
    ASSERT_EQ(::geteuid(), 0u) << "giving a folder to another user needs root (CI runs as root)";
    ThumbnailFolders folders;
    const std::string root = folders.CacheRoot();
    const struct {
        const char* name;
        // Changes the folders of a cache that has been opened once, so they exist by then. An
        // ASSERT inside leaves only the lambda: the test is marked failed, but the loop goes on.
        std::function<void()> spoil;
        std::string why;
    } rows[] = {
        {"usable", [] {}, ""},
        {"writable by others", [&] { ASSERT_EQ(::chmod((root + "/normal").c_str(), 0777), 0); },
         root + "/normal may be changed by other users"},
        {"another user's", [&] { ASSERT_EQ(::chown(root.c_str(), 65534, 65534), 0); }, root + " belongs to another user"},
        {"a file in its place", [&] {
             // The folder has to go first, as a file cannot be opened for writing under a folder's
             // name.
             testsupport::RemoveTree(QString::fromStdString(root + "/large"));
             testsupport::WriteBytes(root + "/large", "x");
         }, root + "/large is not a folder"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Makes the folders afresh for this row and shows that they were good, so the refusal that
        // follows is due to the spoiling.
        ASSERT_TRUE(folders.OpenCache().Usable());
        row.spoil();
        ThumbnailCache cache = folders.OpenCache();
        EXPECT_EQ(cache.Usable(), row.why.empty());
        EXPECT_EQ(cache.Refusal(), row.why.empty() ? std::string() : "thumbnails are not shared with the desktop: " + row.why);
        // Removes the changed modes and owners with the folders; otherwise the next row would
        // start from a spoilt cache and fail its first assertion.
        testsupport::RemoveTree(QString::fromStdString(root));
    }
    ThumbnailCache nowhere{std::string()};
    // Called by hand, as the fixture's OpenCache, which does this for the other caches here, would
    // use its own root.
    nowhere.Open();
    EXPECT_EQ(nowhere.Refusal(),
              "thumbnails are not shared with the desktop: no cache folder (neither XDG_CACHE_HOME nor a home)");
}

TEST(ThumbnailCache, TheUsersCacheFollowsTheBaseDirectoryRules) {
    testsupport::ScopedUserFolders user;
    const QByteArray before = qgetenv("XDG_CACHE_HOME");
    // qgetenv returns an empty array both for an unset variable and for one set to nothing, so
    // this flag is needed to restore the right one of the two.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    const std::string home = QFile::encodeName(user.Home()).toStdString();
    const struct {
        const char* value;  // nullptr: unset
        std::string root;
    } rows[] = {
        {nullptr, home + "/.cache/thumbnails"},
        {"", home + "/.cache/thumbnails"},
        {"cache", home + "/.cache/thumbnails"},  // relative: ignored, as if unset
        {"./cache", home + "/.cache/thumbnails"},
        {"/srv/cache", "/srv/cache/thumbnails"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value != nullptr ? row.value : "<unset>");
        if (row.value != nullptr)
            qputenv("XDG_CACHE_HOME", row.value);
        else
            qunsetenv("XDG_CACHE_HOME");
        // ForUser is called after the variable is changed and must follow it each time. The check
        // is an EXPECT, so a wrong row does not leave the test before the user's own value is put
        // back.
        EXPECT_EQ(ThumbnailCache::ForUser().Root(), row.root);
    }
    if (wasSet)
        qputenv("XDG_CACHE_HOME", before);
    else
        qunsetenv("XDG_CACHE_HOME");
}

}  // namespace
