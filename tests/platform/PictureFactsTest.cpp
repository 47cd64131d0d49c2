// What a list entry says of its file: the size its headers give, read from
// their first bytes alone, the file's bytes and date; nothing for a file that
// cannot be read as a picture, and nothing waited on.
#include <QFile>
#include <gtest/gtest.h>
#include <climits>
#include <sys/stat.h>
#include <sys/time.h>

#include "platform/bitmap/BitmapHeader.h"
#include "platform/picture/PictureFacts.h"
#include "tests/support/TestEnvironment.h"
#include "tools/bmpwriter/MakeBmp.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds BMP files in memory, cuts or alters some of them, and checks the size, byte count, date
// and text line read back. PeekPictureSize gets its bytes straight from the SizeCases table, while
// ReadPictureFacts and FactsLineOf are given the paths of files put in the test's own folder.
// Something unreadable shows as an empty optional from the first two and as an empty string from
// FactsLineOf.
Bytes Bitmap(int width, int height, std::uint32_t headerSize = 40) {
    bmpwriter::BmpSpec s;
    s.width = width;
    s.height = height;
    s.headerSize = headerSize;
    return bmpwriter::MakeBmp(s);
}

struct SizeCase {
    const char* name;
    Bytes head;
    // Empty where the head must be refused.
    std::optional<bitmap::PictureSize> size;
};

// count must not exceed the length of whole, or the range would run past its end.
Bytes Head(const Bytes& whole, std::size_t count) { return Bytes(whole.begin(), whole.begin() + long(count)); }

// Changes its own copy, overwriting four bytes from at. The value 0x4D42 << 8 written at 0
// therefore puts a zero first and shifts the signature along by one byte.
Bytes Patched(Bytes b, std::size_t at, std::uint32_t v) {
    bmpwriter::PutU32(b, at, v);
    return b;
}

// Height is signed, and -480 gives 480. 0x80000000 is -2147483648, whose positive does not fit an
// int, so it is refused, while 0x7FFFFFFF still passes. In the 40-byte header the height fills
// bytes 22 to 25, so a head of 25 bytes cuts it short and 26 are enough.
const std::vector<SizeCase>& SizeCases() {
    static const std::vector<SizeCase> cases{
        {"Plain", Bitmap(1920, 1080), bitmap::PictureSize{1920, 1080}},
        {"TopDown", Bitmap(640, -480), bitmap::PictureSize{640, 480}},
        {"CoreHeader", Bitmap(300, 200, 12), bitmap::PictureSize{300, 200}},
        {"V5Header", Bitmap(7, 5, 124), bitmap::PictureSize{7, 5}},
        // The first 26 bytes are all it reads: a file cut right after them still says its size.
        {"JustTheHead", Head(Bitmap(33, 44), 26), bitmap::PictureSize{33, 44}},
        {"OneByteShort", Head(Bitmap(33, 44), 25), std::nullopt},
        {"NoSignature", Patched(Bitmap(8, 8), 0, 0x4D42 << 8), std::nullopt},
        {"UnknownHeaderSize", Patched(Bitmap(8, 8), 14, 41), std::nullopt},
        {"ZeroWidth", Patched(Bitmap(8, 8), 18, 0), std::nullopt},
        {"NegativeWidth", Patched(Bitmap(8, 8), 18, 0xFFFFFFF0u), std::nullopt},
        {"ZeroHeight", Patched(Bitmap(8, 8), 22, 0), std::nullopt},
        {"MostNegativeHeight", Patched(Bitmap(8, 8), 22, 0x80000000u), std::nullopt},
        {"LargestHeight", Patched(Bitmap(8, 8), 22, 0x7FFFFFFFu), bitmap::PictureSize{8, INT_MAX}},
    };
    return cases;
}

class PeekSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PeekSize, GivesTheHeadersSizeOrNothing) {
    const SizeCase& c = GetParam();
    const auto got = bitmap::PeekPictureSize(c.head);
    // ASSERT, because c.size is dereferenced below: past this line either both have a size or
    // neither has.
    ASSERT_EQ(got.has_value(), c.size.has_value());
    if (got) {
        EXPECT_EQ(got->width, c.size->width);
        EXPECT_EQ(got->height, c.size->height);
    }
}

// Each case's name becomes part of its test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Heads, PeekSize, ::testing::ValuesIn(SizeCases()),
                         [](const auto& row) { return std::string(row.param.name); });

QByteArray Write(const QString& path, const Bytes& bytes) {
    bmpwriter::WriteBytes(QFile::encodeName(path).toStdString(), bytes);
    return QFile::encodeName(path);
}

TEST(PictureFacts, AFileGivesItsSizeBytesAndDate) {
    testsupport::ScopedUserFolders folders;
    const QByteArray path = Write(folders.Root() + "/eq1.bmp", Bitmap(1920, 1080));
    // The first time is of access, the second of modification. Only the second has the 250000
    // microseconds, so the 250 at the end of the expected milliseconds shows that the right one
    // was read, fraction and all.
    const struct timeval times[2] = {{1700000000, 0}, {1700000000, 250000}};
    ASSERT_EQ(::utimes(path.constData(), times), 0);
    const auto facts = platform::ReadPictureFacts(path);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->width, 1920);
    EXPECT_EQ(facts->height, 1080);
    // A row is 1920 * 3 = 5760 bytes, already a multiple of 4, so the format's row padding adds
    // nothing to the 54 bytes of headers and the pixels.
    EXPECT_EQ(facts->bytes, 54 + 1920 * 1080 * 3);
    EXPECT_EQ(facts->modified.toMSecsSinceEpoch(), 1700000000250);
}

TEST(PictureFacts, TheLineIsInTheLocalesWords) {
    // 6220854 bytes are 6.2 in millions; counted in units of 1024 * 1024 they would be 5.9.
    const platform::PictureFacts facts{1920, 1080, 6220854, QDateTime(QDate(2026, 3, 4), QTime(21, 5))};
    for (const char* name : {"en_US", "de_DE"}) {
        const QLocale locale(QString::fromLatin1(name));
        const QString size = QString::fromLatin1(name) == u"de_DE" ? QStringLiteral("6,2 MB") : QStringLiteral("6.2 MB");
        EXPECT_EQ(platform::FactsLine(facts, locale),
                  QStringLiteral("1920 \u00D7 1080 \u00B7 ") + size + QStringLiteral(" \u00B7 ") +
                      locale.toString(facts.modified, QLocale::ShortFormat))
            << name;
    }
}

TEST(PictureFacts, WhatCannotBeReadAsAPictureGivesNoLine) {
    testsupport::ScopedUserFolders folders;
    const QString root = folders.Root();
    const QByteArray fifo = QFile::encodeName(root + "/eq2.bmp");
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);  // would block a reader that waited for a writer
    const QByteArray text = Write(root + "/eq3.bmp", Bytes{'h', 'e', 'l', 'l', 'o'});
    const QByteArray empty = Write(root + "/eq4.bmp", Bytes{});
    const QByteArray cut = Write(root + "/eq5.bmp", Head(Bitmap(8, 8), 20));
    // The last two are a folder and a name with no file behind it; the cut file's 20 bytes end
    // before its height.
    for (const QByteArray& path : {fifo, text, empty, cut, QFile::encodeName(root), QFile::encodeName(root + "/eq9.bmp")}) {
        EXPECT_FALSE(platform::ReadPictureFacts(path).has_value()) << path.constData();
        EXPECT_EQ(platform::FactsLineOf(path), QString()) << path.constData();
    }
}

}  // namespace
