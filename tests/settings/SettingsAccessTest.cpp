/*
 * Tests the typed settings readers and writers against the raw text in the store. Readers are
 * checked by planting strings with PutValue and comparing what comes back; writers by calling them
 * and looking at the stored text with GetValue, so a matching mistake in a reader and a writer
 * cannot hide. Each test creates a ScopedUserFolders before it touches the store, which points the
 * home and configuration variables at temporary folders until the test ends. Within a test the
 * values persist, and several tests rely on that by overwriting one value again and again.
 */
#include <gtest/gtest.h>

#include "settings/SettingsAccess.h"
#include "settings/SettingsLayout.h"
#include "tests/support/StoreHelpers.h"
#include "tests/support/TestEnvironment.h"

using namespace settings;
using testsupport::GetValue;
using testsupport::PutValue;

namespace {

// The optionals stay empty unless the matching callback runs, which keeps "never reported" apart
// from a reported number.
struct StoredPlacement {
    std::optional<int> left, top;  // both absent: the window is to be centred
    bool centred = false;
    std::optional<int> width, height;
    bool maximised = false;
};

// What the window would be given, gathered; absent when the key cannot be opened.
std::optional<StoredPlacement> ReadPlacement() {
    StoredPlacement p;
    // The qualification is needed: unqualified, the name would find this file's own function,
    // which takes no arguments.
    const bool opened = settings::ReadPlacement({.left = [&](int v) { p.left = v; },
                                                 .top = [&](int v) { p.top = v; },
                                                 .width = [&](int v) { p.width = v; },
                                                 .height = [&](int v) { p.height = v; },
                                                 .centred = [&] { p.centred = true; },
                                                 .maximised = [&](bool v) { p.maximised = v; }});
    if (!opened) return std::nullopt;
    return p;
}

TEST(SettingsAccess, ProgramRecordsItselfUnderItsOwnKey) {
    testsupport::ScopedUserFolders folders;
    RecordProgram();
    EXPECT_EQ(GetValue(RegRoot::Machine, kProgramKey, ""), "Lumivale");
    EXPECT_EQ(GetValue(RegRoot::Machine, kProgramKey, "Version"), "1.3");
    EXPECT_EQ(GetValue(RegRoot::Machine, kProgramKey, "Build"), "1.3.1.1");
    RegisterProgramLocation("/opt/lumivale/bin/vantrel");
    EXPECT_EQ(GetValue(RegRoot::Machine, kOwnAppPathsKey, ""), "/opt/lumivale/bin/vantrel");
    EXPECT_EQ(GetValue(RegRoot::Machine, kOwnAppPathsKey, "Path"), "/opt/lumivale/bin/");
}

// One row: the raw strings to plant, then what must be reported for them. The name becomes part of
// the test's name, so it must be unique and hold only characters gtest accepts there.
struct PlacementCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> stored;
    bool centred;
    std::optional<int> left, top, width, height;
    bool maximised;
};

// A position counts only when both halves do. In TopZero the left edge of 100 is still reported,
// but a top of 0 counts as none, so the window is centred; in LeftNotANumber the good top of 50 is
// not reported at all. An unusable size is left out without disturbing the position.
const PlacementCase kPlacements[] = {
    {"Empty", {}, true, {}, {}, {}, {}, false},
    {"LeftNotANumber", {{"Left", "abc"}, {"Top", "50"}}, true, {}, {}, {}, {}, false},
    {"TopZero", {{"Left", "100"}, {"Top", "0"}}, true, 100, {}, {}, {}, false},
    {"Full", {{"Left", "10"}, {"Top", "10"}, {"Width", "300"}, {"Height", "2000"}}, false, 10, 10, 300, 2000, false},
    {"NegativeSize", {{"Left", "5"}, {"Top", "6"}, {"Width", "-1"}, {"Height", "x"}}, false, 5, 6, {}, {}, false},
    {"Maximised", {{"Left", "5"}, {"Top", "6"}, {"Maximised", "1"}}, false, 5, 6, {}, {}, true},
    {"MaximisedText", {{"Left", "5"}, {"Top", "6"}, {"Maximised", "yes"}}, false, 5, 6, {}, {}, false},
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, ReadsAsStored) {
    testsupport::ScopedUserFolders folders;
    testsupport::PutKey(RegRoot::User, kPlacementKey);
    for (auto [name, value] : GetParam().stored) PutValue(RegRoot::User, kPlacementKey, name, value);
    const auto p = ReadPlacement();
    // Stops here on failure, because the lines below dereference p.
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->centred, GetParam().centred);
    EXPECT_EQ(p->left, GetParam().left);
    EXPECT_EQ(p->top, GetParam().top);
    EXPECT_EQ(p->width, GetParam().width);
    EXPECT_EQ(p->height, GetParam().height);
    EXPECT_EQ(p->maximised, GetParam().maximised);
}

INSTANTIATE_TEST_SUITE_P(Stored, Placement, ::testing::ValuesIn(kPlacements),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SettingsAccess, ReadingTheUserKeysCreatesThemEmpty) {
    testsupport::ScopedUserFolders folders;
    ASSERT_TRUE(ReadPlacement().has_value());
    ASSERT_TRUE(ReadScaleOn().has_value());
    // GetValue answers "<no key>" when the key is missing, so "<absent>" shows both that reading
    // made the key and that it wrote no default into it.
    EXPECT_EQ(GetValue(RegRoot::User, kPlacementKey, "Left"), "<absent>");
    EXPECT_EQ(GetValue(RegRoot::User, kOptionsKey, "Crop"), "<absent>");
}

TEST(SettingsAccess, ClosingMaximisedKeepsTheNormalPlacement) {
    testsupport::ScopedUserFolders folders;
    SavePlacement({false, 12, 34, 700, 500});
    EXPECT_EQ(GetValue(RegRoot::User, kPlacementKey, "Left"), "12");
    EXPECT_EQ(GetValue(RegRoot::User, kPlacementKey, "Height"), "500");
    EXPECT_EQ(GetValue(RegRoot::User, kPlacementKey, "Maximised"), "0");
    // Different bounds are passed on purpose: with the maximised flag set only that flag may
    // change, so Left stays 12 and not 1.
    SavePlacement({true, 1, 1, 1600, 1200});
    EXPECT_EQ(GetValue(RegRoot::User, kPlacementKey, "Left"), "12");
    EXPECT_EQ(GetValue(RegRoot::User, kPlacementKey, "Width"), "700");
    EXPECT_EQ(GetValue(RegRoot::User, kPlacementKey, "Maximised"), "1");
}

TEST(SettingsAccess, CropIsCompared_ExactlyWithOne) {
    testsupport::ScopedUserFolders folders;
    // Crop is the inverse of scaling, and only the exact text "1" turns scaling off; " 1" is not
    // trimmed, so scaling stays on.
    const struct { const char* crop; bool scaleOn; } cases[] = {{"1", false}, {"0", true}, {"yes", true}, {" 1", true}, {"", true}};
    for (const auto& c : cases) {
        PutValue(RegRoot::User, kOptionsKey, "Crop", c.crop);
        EXPECT_EQ(ReadScaleOn(), c.scaleOn) << c.crop;
    }
    WriteScaleOn(false);
    EXPECT_EQ(GetValue(RegRoot::User, kOptionsKey, "Crop"), "1");
    WriteScaleOn(true);
    EXPECT_EQ(GetValue(RegRoot::User, kOptionsKey, "Crop"), "0");
}

TEST(SettingsAccess, SlideSecondsReadWithinTheirBoundsWhateverIsStored) {
    testsupport::ScopedUserFolders folders;
    EXPECT_EQ(ReadSlideSeconds(), 5);  // nothing stored yet
    // Whole numbers are clamped to 1 to 60, even those too long for an int: the long run of nines
    // gives 60, not the default. Text that is no whole number gives the default of 5; "3.5" gives
    // 5 rather than 3, so a leading number is not picked out.
    const struct { const char* stored; int seconds; } cases[] = {
        {"7", 7}, {" 12 ", 12}, {"+3", 3}, {"1", 1}, {"60", 60}, {"0", 1}, {"-4", 1}, {"61", 60},
        {"0009", 9}, {"99999999999999999999999", 60}, {"-99999999999999999999", 1}, {"", 5}, {"five", 5},
        {"5s", 5}, {"-", 5}, {"3.5", 5},
    };
    for (const auto& c : cases) {
        PutValue(RegRoot::User, kOptionsKey, "SlideSeconds", c.stored);
        EXPECT_EQ(ReadSlideSeconds(), c.seconds) << '"' << c.stored << '"';
    }
    // The writer clamps as well, so 75 is stored as "60" and not merely read back so.
    for (const auto& [asked, stored] : {std::pair{9, "9"}, {0, "1"}, {75, "60"}}) {
        WriteSlideSeconds(asked);
        EXPECT_EQ(GetValue(RegRoot::User, kOptionsKey, "SlideSeconds"), stored) << asked;
    }
    EXPECT_EQ(GetValue(RegRoot::User, kOptionsKey, "Crop"), "<absent>");  // beside it, untouched
}

TEST(SettingsAccess, TheCopysSizeRoundTripsAndAnythingElseStoredIsFullSize) {
    using platform::CopySize;
    testsupport::ScopedUserFolders folders;
    EXPECT_EQ(ReadCopySize(), CopySize{});  // nothing stored yet
    const struct { CopySize size; const char* stored; } written[] = {
        {{CopySize::Kind::Half, 0}, "Half"}, {{CopySize::Kind::Width, 1280}, "1280"}, {{}, "Full"},
        {{CopySize::Kind::Width, 1}, "1"}, {{CopySize::Kind::Width, 0}, "Full"},
    };
    for (const auto& w : written) {
        WriteCopySize(w.size);
        EXPECT_EQ(GetValue(RegRoot::User, kOptionsKey, "CopySize"), w.stored);
        // A width of 0 is stored as "Full", so it comes back as the default size; the other rows
        // return unchanged.
        EXPECT_EQ(ReadCopySize(), w.size.width == 0 && w.size.kind == CopySize::Kind::Width ? CopySize{} : w.size);
    }
    // Stricter than the slide seconds: spaces, a plus sign and different case are refused, and
    // 65536 falls back to full size instead of being clamped.
    for (const char* garbage : {"0", "-1280", "65536", "99999999999999999999", "1280 wide", " 1280", "+1280", "half",
                                "Halfway", "3.5", "", "yes"}) {
        PutValue(RegRoot::User, kOptionsKey, "CopySize", garbage);
        EXPECT_EQ(ReadCopySize(), CopySize{}) << '"' << garbage << '"';
    }
    EXPECT_EQ(GetValue(RegRoot::User, kOptionsKey, "Crop"), "<absent>");  // beside it, untouched
}

}  // namespace
