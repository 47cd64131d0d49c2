// The public BMP conformance suite: good files equal their references pixel
// for pixel, and nothing in it crashes, hangs or is read past its end.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "platform/bitmap/BitmapDecoder.h"
#include "platform/bitmap/BitmapErrors.h"
#include "platform/picture/PictureLoader.h"
#include "tests/support/WholeFile.h"

namespace {

const QString kSuite = QStringLiteral(LUMIVALE_BMPSUITE);

std::map<QString, QStringList> References() {
    std::map<QString, QStringList> refs;
    QFile f(kSuite + "/references.txt");
    if (!f.open(QIODevice::ReadOnly)) return refs;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(u' ', Qt::SkipEmptyParts);
        if (parts.size() < 2) continue;
        for (qsizetype i = 1; i < parts.size(); ++i)
            refs[parts[0]] << kSuite + "/reference/" + QString(parts[i]).remove(QStringLiteral("html/"));
    }
    return refs;
}

// Compared as opaque colours: the viewer never draws alpha.
// Within tolerance per channel: a wider channel scaled to 8 bits may land one
// away from a reference drawn from the 8-bit original.
bool SameColours(const QImage& ours, const QString& referencePath, int tolerance = 0) {
    QImage ref(referencePath);
    if (ref.isNull() || ref.size() != ours.size()) return false;
    ref = ref.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            for (int shift : {0, 8, 16})
                if (std::abs(int((ours.pixel(x, y) >> shift) & 0xFF) - int((ref.pixel(x, y) >> shift) & 0xFF)) > tolerance)
                    return false;
    return true;
}

struct Outcome {
    QImage picture;
    std::string error;
};

Outcome Decode(const QString& path) {
    try {
        return {platform::LoadPicture(path), {}};
    } catch (const bitmap::EBitmapError& e) {
        return {{}, e.what()};
    }
}

const std::set<std::string> kLoaderErrors = {"Stream read error", "Bitmap image is not valid",
                                             "Out of system resources"};

QStringList Files(const char* folder) {
    const QStringList names = QDir(kSuite + "/" + folder).entryList({"*.bmp"}, QDir::Files, QDir::Name);
    QStringList out;
    for (const QString& n : names) out << QString(folder) + "/" + n;
    return out;
}

TEST(BmpSuite, IsThere) {
    ASSERT_TRUE(QDir(kSuite + "/g").exists()) << "the conformance suite is missing at " << kSuite.toStdString();
    EXPECT_EQ(Files("g").size(), 27);
}

TEST(BmpSuite, GoodFilesEqualTheirReferences) {
    const auto refs = References();
    for (const QString& file : Files("g")) {
        SCOPED_TRACE(file.toStdString());
        const Outcome got = Decode(kSuite + "/" + file);
        ASSERT_EQ(got.error, "");
        ASSERT_TRUE(refs.count(file)) << "no reference listed";
        bool matched = false;
        for (const QString& ref : refs.at(file)) matched = matched || SameColours(got.picture, ref);
        EXPECT_TRUE(matched);
    }
}

// Questionable files that have one sensible picture: it must be that one.
// (rgb24prof2 decodes too, but its colours only match after colour management,
// which a screenshot viewer does not do.)
const std::set<QString> kQuestionableDecoded = {
    "q/pal1p1.bmp", "q/pal2.bmp", "q/pal2color.bmp", "q/pal8os2-hs.bmp", "q/pal8os2-sz.bmp", "q/pal8os2sp.bmp",
    "q/pal8os2v2-16.bmp", "q/pal8os2v2-40sz.bmp", "q/pal8os2v2-sz.bmp", "q/pal8os2v2.bmp", "q/pal8offs.bmp",
    "q/rgb16-231.bmp", "q/rgb16-3103.bmp", "q/rgb32-111110.bmp", "q/rgb32-7187.bmp", "q/rgb32h52.bmp",
    "q/rgb24largepal.bmp", "q/rgb32fakealpha.bmp", "q/rgb16faketrns.bmp", "q/pal4rlecut.bmp", "q/pal8rlecut.bmp",
    "q/pal4rletrns.bmp", "q/pal8rletrns.bmp", "q/rgb24prof.bmp", "q/rgb24lprof.bmp",
    "q/rgb32-xbgr.bmp"};

TEST(BmpSuite, QuestionableFilesDecodeSensiblyOrFailCleanly) {
    const auto refs = References();
    for (const QString& file : Files("q")) {
        SCOPED_TRACE(file.toStdString());
        const Outcome got = Decode(kSuite + "/" + file);
        if (!got.error.empty()) {
            EXPECT_TRUE(kLoaderErrors.count(got.error)) << got.error;
            EXPECT_FALSE(kQuestionableDecoded.count(file)) << "refused: " << got.error;
            continue;
        }
        if (!kQuestionableDecoded.count(file) || !refs.count(file)) continue;
        bool matched = false;
        for (const QString& ref : refs.at(file)) matched = matched || SameColours(got.picture, ref, 1);
        EXPECT_TRUE(matched);
    }
}

TEST(BmpSuite, BadFilesAreRefusedOrDecodedWhenOnlyAnIgnorableFieldIsWrong) {
    // Only the file size, image size or density is wrong in these.
    const std::set<QString> ignorable = {"b/badbitssize.bmp", "b/baddens1.bmp", "b/baddens2.bmp",
                                         "b/badfilesize.bmp", "b/pal8badindex.bmp"};
    for (const QString& file : Files("b") + Files("x")) {
        SCOPED_TRACE(file.toStdString());
        const Outcome got = Decode(kSuite + "/" + file);
        if (ignorable.count(file)) {
            EXPECT_EQ(got.error, "");
        } else {
            EXPECT_TRUE(kLoaderErrors.count(got.error)) << "decoded or odd error: " << got.error;
        }
    }
}

}  // namespace

namespace {

// The viewer reads files in slices; the decoder of whole buffers is what is
// fuzzed. Both must agree on every file of the suite.
TEST(BmpSuite, ReadingInSlicesAgreesWithDecodingTheWholeFile) {
    for (const QString& file : Files("g") + Files("q") + Files("b") + Files("x")) {
        SCOPED_TRACE(file.toStdString());
        const QString path = kSuite + "/" + file;
        const Outcome sliced = Decode(path);
        Outcome whole;
        try {
            whole.picture = testsupport::DecodeInMemory(testsupport::ReadWholeFile(path));
        } catch (const bitmap::EBitmapError& e) {
            whole.error = e.what();
        }
        EXPECT_EQ(sliced.error, whole.error);
        EXPECT_TRUE(sliced.picture == whole.picture);
    }
}

}  // namespace
