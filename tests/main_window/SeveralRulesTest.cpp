// What a command on several screenshots takes and says, without the window.
#include <gtest/gtest.h>

#include "main_window/SaveTypes.h"
#include "main_window/SeveralRules.h"
#include "tests/support/QtPrinters.h"

using namespace main_window;
using platform::PictureFormat;

namespace {

TEST(SeveralRules, EachNameIsTakenOnceInTheListsOrder) {
    // Covers an empty name, which is dropped, an exact repeat, which is merged, and names
    // differing only in case, which stay two. The result is in byte order, not the order given:
    // 'E' (0x45) sorts before 'e' (0x65), and 0xff, compared as unsigned, comes last.
    const std::vector<QByteArray> given{"eq3.bmp", "EQ1.bmp", "", "eq3.bmp", "eq1.bmp", "eq\xff.bmp"};
    const std::vector<QByteArray> expected{"EQ1.bmp", "eq1.bmp", "eq3.bmp", "eq\xff.bmp"};
    EXPECT_EQ(DistinctNames(given), expected);
}

TEST(SeveralRules, AConvertedCopyTakesItsFormatsExtension) {
    // Only what follows the last dot is replaced, so "eq.1.bmp" keeps its ".1". A leading dot
    // doesn't start an extension: ".eqhidden" gains ".png" rather than being reduced to it. The
    // 0xff byte isn't valid UTF-8, so it would be lost if the name went through a QString decoded
    // as UTF-8.
    const struct { QByteArray name; PictureFormat format; QByteArray expected; } cases[] = {
        {"eq000123.bmp", PictureFormat::Png, "eq000123.png"},
        {"eq000123.BMP", PictureFormat::Jpeg, "eq000123.jpg"},
        {"eq.1.bmp", PictureFormat::Webp, "eq.1.webp"},
        {"eqnoext", PictureFormat::Png, "eqnoext.png"},
        {".eqhidden", PictureFormat::Png, ".eqhidden.png"},
        {"eq\xff.bmp", PictureFormat::Png, "eq\xff.png"},
        {"eq1.bmp", PictureFormat::Bitmap, "eq1.bmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(NameAs(c.name, c.format), c.expected) << c.name.constData();
}

TEST(SaveTypes, EachFormatsNameTheDialogAndTheCopyAgree) {
    for (const PictureFormat format :
         {PictureFormat::Bitmap, PictureFormat::Png, PictureFormat::Jpeg, PictureFormat::Webp}) {
        // The loop runs the same checks for each format, so a failure needs the format's number to
        // tell which pass it came from.
        SCOPED_TRACE(int(format));
        const SaveType type = SaveTypeOf(format);
        // The extension carries its own dot, as the joins below rely on: "eq1" + extension is a
        // file name and '*' + extension a pattern.
        const QByteArray extension = type.extension.toLatin1();
        // The extension the dialog adds asks for this format again.
        EXPECT_EQ(platform::FormatForName(("eq1" + extension).toStdString()), format);
        // The filter lists it, after the description.
        const QStringList entry = type.filter.split('|');
        // Fatal, unlike the other checks, because entry[1] below would be out of range if the
        // filter had no '|'.
        ASSERT_EQ(entry.size(), 2);
        // Splitting on ';' makes this match a whole pattern; the description is only searched for
        // the text.
        EXPECT_TRUE(entry[1].split(';').contains('*' + type.extension)) << entry[1].toStdString();
        EXPECT_TRUE(entry[0].contains('*' + type.extension)) << entry[0].toStdString();
        // The status line names the format as the dialog describes it.
        EXPECT_TRUE(entry[0].startsWith(type.name, Qt::CaseInsensitive)) << type.name.toStdString();
        // A copy of several written in it takes the same extension.
        if (format != PictureFormat::Bitmap) {
            EXPECT_EQ(NameAs("eq1.bmp", format), "eq1" + extension);
        }
    }
    // Copy to offers the bitmaps first, as the dialog's own filter.
    EXPECT_TRUE(CopyToFilter().startsWith(SaveTypeOf(PictureFormat::Bitmap).filter + '|'));
}

TEST(SeveralRules, TheNoteSaysWhatWasDoneAndWhyNotTheRest) {
    const struct {
        const char* row;
        SeveralVerb verb;
        // Filled by position: asked for, done, not a file, skipped, failed, stopped, copied but
        // left, changed during the move, deleted for good, no Trash. Rows leave off trailing
        // counts they don't need. When stopped, the remainder is worked out: 5 asked, 1 done and 1
        // failed leave 3. "For good" is measured against those done, not those asked: 2 of 2 done
        // drops the bracketed count even though 3 were asked for.
        Tally tally;
        // Brings its own leading space, since it goes straight after "screenshot" or
        // "screenshots"; empty adds nothing.
        QString as;
        QString text;
        // Skipping alone raises no alert, nor does a stop that left nothing undone; the other
        // shortfalls here do.
        bool alert;
    } cases[] = {
        {"all deleted", SeveralVerb::Delete, {3, 3, 0, 0, 0, false}, {}, " Deleted 3 screenshots.", false},
        {"one copied as PNG", SeveralVerb::Copy, {1, 1, 0, 0, 0, false}, " as PNG", " Copied 1 screenshot as PNG.", false},
        {"gone and declined", SeveralVerb::Move, {4, 2, 1, 1, 0, false}, {},
         " Moved 2 of 4 screenshots: 1 not a file in the picture folder, 1 skipped.", true},
        {"declined alone is no alert", SeveralVerb::Copy, {2, 1, 0, 1, 0, false}, {},
         " Copied 1 of 2 screenshots: 1 skipped.", false},
        {"failed", SeveralVerb::Delete, {2, 0, 0, 0, 2, false}, {},
         " Deleted 0 of 2 screenshots: 2 could not be deleted.", true},
        {"stopped", SeveralVerb::Copy, {5, 1, 0, 0, 1, true}, " as JPEG",
         " Copied 1 of 5 screenshots as JPEG: 1 could not be copied, 3 left as they were when stopped.", true},
        {"copied but kept", SeveralVerb::Move, {3, 2, 0, 0, 0, false, 1}, {},
         " Moved 2 of 3 screenshots: 1 copied but left in the picture folder.", true},
        {"stopped at the last", SeveralVerb::Move, {2, 2, 0, 0, 0, true}, {}, " Moved 2 screenshots.", false},
        {"changed during the move", SeveralVerb::Move, {3, 2, 0, 0, 0, false, 0, 1}, {},
         " Moved 2 of 3 screenshots: 1 changed during the move and left in the picture folder.", true},
        {"all deleted for good", SeveralVerb::Delete, {3, 3, 0, 0, 0, false, 0, 0, 3}, {},
         " Deleted 3 screenshots for good.", false},
        {"some deleted for good", SeveralVerb::Delete, {3, 3, 0, 0, 0, false, 0, 0, 1}, {},
         " Deleted 3 screenshots (1 of them for good).", false},
        {"deleted for good, one gone", SeveralVerb::Delete, {3, 2, 1, 0, 0, false, 0, 0, 2}, {},
         " Deleted 2 of 3 screenshots for good: 1 not a file in the picture folder.", true},
        {"no Trash after all", SeveralVerb::Delete, {2, 0, 0, 0, 0, false, 0, 0, 0, 2}, {},
         " Deleted 0 of 2 screenshots: 2 left as they were, their disk has no Trash after all.", true},
    };
    for (const auto& c : cases) {
        const Note note = TallyNote(c.verb, c.tally, c.as);
        EXPECT_EQ(note.text, c.text) << c.row;
        EXPECT_EQ(note.alert, c.alert) << c.row;
    }
}

}  // namespace
