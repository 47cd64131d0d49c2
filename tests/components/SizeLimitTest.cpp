/*
 * Checks that a TFormSizeLimit holds its form's outer size between a minimum and a maximum, and
 * lets go when it is inactive or destroyed. Limit sets shared bounds of 640x480 and 1600x1200 and
 * then calls Loaded. The form's own minimum and maximum are noted before a limit is made, to show
 * that they come back.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "components/Frmszlmt.h"
#include "platform/widgets/TForm.h"

using namespace components;

namespace {

void Limit(TFormSizeLimit& z) {
    z.SetMaxHeight(1200);
    z.SetMaxWidth(1600);
    z.SetMinHeight(480);
    z.SetMinWidth(640);
    z.Loaded();
}

TEST(SizeLimit, OwnerMustBeAForm) {
    QWidget notAForm;
    const QSize before = notAForm.minimumSize();
    try {
        TFormSizeLimit z(&notAForm);
        FAIL() << "accepted a plain widget";
    } catch (const TNotOwnerError& e) {
        EXPECT_STREQ(e.what(), "A Form MUST be the owner");
    }
    // The refusal has to come before the widget is touched.
    EXPECT_EQ(notAForm.minimumSize(), before);
    EXPECT_THROW(TFormSizeLimit(nullptr), TNotOwnerError);
}

TEST(SizeLimit, HoldsEveryResizeWithinTheLimits) {
    platform::TForm form;
    form.resize(700, 500);
    auto* z = new TFormSizeLimit(&form);
    Limit(*z);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Width and height are held separately: {300, 2000} has its width raised to 640 and its height
    // cut to 1200.
    const struct { QSize asked, got; } cases[] = {
        {{300, 200}, {640, 480}}, {{5000, 5000}, {1600, 1200}}, {{300, 2000}, {640, 1200}}, {{800, 600}, {800, 600}}};
    // The limits hold the outer size, frame included (this platform draws 2 pixels a side).
    ASSERT_EQ(form.Frame(), QMargins(2, 2, 2, 2));
    for (const auto& c : cases) {
        form.SetOuterSize(c.asked);
        EXPECT_EQ(form.OuterSize(), c.got) << c.asked.width() << "x" << c.asked.height();
        // The frame takes 2 pixels on each side, so 640x480 outside leaves 636x476 inside.
        EXPECT_EQ(form.size(), c.got - QSize(4, 4));
    }
    EXPECT_EQ(z->EffectiveMinimum(), QSize(640, 480));
    EXPECT_EQ(z->EffectiveMaximum(), QSize(1600, 1200));
}

TEST(SizeLimit, SettersStoreWithoutChecking) {
    platform::TForm form;
    TFormSizeLimit z(&form);
    Limit(z);
    z.SetMinWidth(2000);  // larger than the maximum: stored all the same
    EXPECT_EQ(z.MinWidth(), 2000);
    EXPECT_EQ(z.EffectiveMinimum().width(), 2000);
}

TEST(SizeLimit, InactiveOrGoneTheWindowGetsItsOwnAnswersBack) {
    platform::TForm form;
    const QSize ownMin = form.minimumSize(), ownMax = form.maximumSize();
    {
        auto z = std::make_unique<TFormSizeLimit>(&form);
        Limit(*z);
        z->SetActive(false);
        EXPECT_EQ(form.minimumSize(), ownMin);
        EXPECT_EQ(form.maximumSize(), ownMax);
        form.resize(200, 100);
        EXPECT_EQ(form.size(), QSize(200, 100));
        z->SetActive(true);
        // Switching on again applies the limits at once: the form stands at 200x100 and grows to
        // the minimum without another resize being asked for.
        EXPECT_EQ(form.size(), QSize(640, 480));
    }
    EXPECT_EQ(form.minimumSize(), ownMin);
    EXPECT_EQ(form.maximumSize(), ownMax);
    form.resize(100, 90);
    EXPECT_EQ(form.size(), QSize(100, 90));
}

}  // namespace
