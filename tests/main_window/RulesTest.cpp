// The window's rules without the window: which commands a position allows,
// where the navigation commands lead, and how a drag and the bars' page
// steps move a cropped picture. The numbers are the rules' own.
#include <gtest/gtest.h>

#include "main_window/CommandRules.h"
#include "main_window/PanRules.h"

using namespace main_window;
using platform::TScrollCode;

namespace {

// first back next last view edit copy move delete, as 0 and 1.
std::string Flags(const CommandStates& s) {
    std::string out;
    // The expected strings rely on this order: 001101111 reads first and back off, next and last
    // on, view off, then edit, copy, move and delete on. A command put in the middle would shift
    // every row.
    for (bool b : {s.first, s.back, s.next, s.last, s.view, s.edit, s.copy, s.move, s.del}) out += b ? '1' : '0';
    return out;
}

TEST(CommandRules, EachPositionAllowsItsCommands) {
    // The view column is the answer handed in, not the one expected: with a selection it comes
    // through as the fifth flag, with none it is dropped.
    const struct { const char* name; int selection, count; bool view; const char* expected; } cases[] = {
        {"nothing selected in an empty list", -1, 0, false, "000000000"},
        {"nothing selected, View's answer is not asked", -1, 5, true, "000000000"},
        {"the only entry", 0, 1, false, "000001111"},
        {"the first of five", 0, 5, false, "001101111"},
        {"the middle of five, View allowed", 2, 5, true, "111111111"},
        {"the last of five", 4, 5, true, "110011111"},
        {"the second of two", 1, 2, false, "110001111"},
    };
    for (const auto& c : cases) EXPECT_EQ(Flags(CommandsFor(c.selection, c.count, c.view)), c.expected) << c.name;
}

TEST(CommandRules, StepsLeadWhereTheCommandsSayOrNowhere) {
    // A target equal to the present selection counts as nowhere, so First from 0 gives nullopt,
    // while First from 3 gives a real 0. Comparing optionals keeps the two apart.
    const struct { Step step; int selection, count; std::optional<int> target; } cases[] = {
        {Step::First, 3, 5, 0},  {Step::First, 0, 5, std::nullopt}, {Step::First, -1, 5, std::nullopt},
        {Step::Back, 3, 5, 2},   {Step::Back, 0, 5, std::nullopt},  {Step::Back, -1, 5, std::nullopt},
        {Step::Next, 3, 5, 4},   {Step::Next, 4, 5, std::nullopt},  {Step::Next, -1, 5, std::nullopt},
        {Step::Next, 0, 1, std::nullopt},
        {Step::Last, 1, 5, 4},   {Step::Last, 3, 5, 4},  {Step::Last, 4, 5, std::nullopt},  {Step::Last, -1, 5, std::nullopt},
        {Step::Last, 0, 0, std::nullopt},
        {Step::First, 0, 1, std::nullopt}, {Step::Last, 0, 1, std::nullopt},
        {Step::First, 1, 2, 0}, {Step::Back, 1, 2, 0}, {Step::Next, 0, 2, 1}, {Step::Last, 0, 2, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepTarget(c.step, c.selection, c.count), c.target)
            << "step " << int(c.step) << " from " << c.selection << " of " << c.count;
}

// The commands' states and the steps' targets come from two functions; this holds them together,
// so a change to the limits of one needs the same change in the other.
TEST(CommandRules, AStepLeadsSomewhereExactlyWhenItsCommandIsOn) {
    const struct { const char* name; int selection, count; } cases[] = {
        {"an empty list", -1, 0},         {"nothing selected", -1, 5},   {"the only entry", 0, 1},
        {"the first of five", 0, 5},      {"the second of five", 1, 5},  {"the middle of five", 2, 5},
        {"the second-to-last of five", 3, 5}, {"the last of five", 4, 5}, {"the first of two", 0, 2},
        {"the second of two", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // View's answer has no bearing on the four steps, so it is false throughout.
        const CommandStates on = CommandsFor(c.selection, c.count, false);
        EXPECT_EQ(StepTarget(Step::First, c.selection, c.count).has_value(), on.first);
        EXPECT_EQ(StepTarget(Step::Back, c.selection, c.count).has_value(), on.back);
        EXPECT_EQ(StepTarget(Step::Next, c.selection, c.count).has_value(), on.next);
        EXPECT_EQ(StepTarget(Step::Last, c.selection, c.count).has_value(), on.last);
    }
}

TEST(PanRules, ADragKeepsTheGrabbedPointUnderTheMouse) {
    // The position is grabbed - picture - mouse, where picture is the picture's offset in the
    // view, negative once scrolled: 100 + 30 - 90 = 40. A result below 0 is returned as it is.
    const struct { const char* name; int grabbed, picture, mouse, position; } cases[] = {
        {"not moved yet", 100, 0, 100, 0},
        {"30 to the left", 100, 0, 70, 30},
        {"on, with the picture already moved", 100, -30, 90, 40},
        {"back to the right past the start", 100, -40, 150, -10},  // the bar clamps it to 0
        {"a picture already scrolled keeps its offset", 50, -200, 50, 200},
        {"scrolled, then 64 to the left", 50, -200, -14, 264},
    };
    for (const auto& c : cases) EXPECT_EQ(DragPosition(c.grabbed, c.picture, c.mouse), c.position) << c.name;
}

TEST(PanRules, OnlyACroppedPictureTakesADrag) {
    EXPECT_TRUE(CanPan(false, false));
    // Either flag alone is enough to refuse the drag.
    EXPECT_FALSE(CanPan(true, false));
    EXPECT_FALSE(CanPan(false, true));
    EXPECT_FALSE(CanPan(true, true));
}

TEST(PanRules, ATrackClickStepsByAPageAndEveryOtherActionAsProposed) {
    // The page rows propose 7, a value unlike the expected ones, so a step built on it would show:
    // 100 - 64 = 36 and 100 + 64 = 164. The result is not held to the bar's range: 20 - 48 = -28.
    // LineUp and Track return the proposal and ignore the page.
    const struct { TScrollCode code; int current, proposed, page, expected; } cases[] = {
        {TScrollCode::PageUp, 100, 7, 64, 36},    {TScrollCode::PageDown, 100, 7, 64, 164},
        {TScrollCode::PageUp, 20, 7, 48, -28},    {TScrollCode::PageDown, 0, 7, 48, 48},
        {TScrollCode::LineUp, 100, 99, 64, 99},   {TScrollCode::Track, 100, 250, 64, 250},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageStepped(c.code, c.current, c.proposed, c.page), c.expected) << int(c.code);
    // The page sizes used in the rows above; changing one changes how far a track click moves the
    // picture.
    EXPECT_EQ(kHorizontalPage, 64);
    EXPECT_EQ(kVerticalPage, 48);
}

}  // namespace
