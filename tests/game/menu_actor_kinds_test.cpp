/*
 * Steps single menu actors update by update and checks their fades, slides, scrolling and exits by
 * the number of updates these take. One step runs the bounds check and then the kind's own update,
 * and does nothing for an inactive actor. The counting helper repeats that step until a condition
 * holds and continues from the actor's present state, so calls in a row measure phases in a row.
 * An initialiser has to come first, as it sets the kind the update goes by; setting leaving then
 * starts the exit.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "stage/actor.h"

namespace {

// As the select screen runs its actors each frame.
void RunOnce(Actor& actor) {
    // The flag is read once, before the bounds check, so an actor cleared by that check still gets
    // its update in the same call.
    if (actor.active != 0) {
        actor.CheckBounds();
        actor.UpdateMenuKind();
    }
}

// The number of the update after which done() first holds, or 0 if it never
// does within limit updates.
int UpdatesUntil(Actor& actor, const std::function<bool(const Actor&)>& done, int limit = 400) {
    for (int n = 1; n <= limit; ++n) {
        RunOnce(actor);
        // The condition is tested after the update, so the result is at least 1 even if it already
        // held beforehand.
        if (done(actor)) {
            return n;
        }
    }
    return 0;
}

struct FadeCase {
    // Used as the suffix of the test name, so GoogleTest needs it to be unique and free of spaces
    // and punctuation.
    const char* what;
    std::function<void(Actor&)> init;
    std::int32_t startAlpha;
    std::int32_t target;
    int update;  // the update that first shows the target
};

class MenuFadeTest : public ::testing::TestWithParam<FadeCase> {};

TEST_P(MenuFadeTest, ReachesItsTargetOnItsUpdateAndHoldsIt) {
    const FadeCase& c = GetParam();
    Actor actor;
    c.init(actor);
    EXPECT_EQ(actor.alpha, c.startAlpha);
    EXPECT_EQ(actor.settled, 0);
    const int n = UpdatesUntil(actor, [&](const Actor& a) { return a.alpha == c.target; });
    EXPECT_EQ(n, c.update);
    // The settled flag has to be up by the same update that first shows the target alpha.
    EXPECT_EQ(actor.settled, 1);
    // Fifty further updates show that the alpha stays at its cap and that the actor does not end
    // by itself.
    for (int i = 0; i < 50; ++i) {
        RunOnce(actor);
    }
    EXPECT_EQ(actor.alpha, c.target);
    EXPECT_EQ(actor.active, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MenuFadeTest,
    ::testing::Values(
        FadeCase{"Fade103", [](Actor& a) { a.InitMenuFade(400, 300, 0); }, 0, 255, 43},
        FadeCase{"Backdrop104", [](Actor& a) { a.InitMenuBackdrop(400, 300, 0); }, 50, 155, 18},
        FadeCase{"Panel105", [](Actor& a) { a.InitMenuPanel(127, 68, 0); }, 0, 255, 43},
        FadeCase{"Portrait106", [](Actor& a) { a.InitMenuPortrait(672, 279, 1); }, 0, 255, 32},
        FadeCase{"Band107", [](Actor& a) { a.InitMenuBand(400, 16, 1); }, 0, 155, 26},
        FadeCase{"NamePlate108", [](Actor& a) { a.InitMenuNamePlate(198, 52, 1); }, 0, 255, 32},
        FadeCase{"NameBanner109", [](Actor& a) { a.InitMenuNameBanner(469, 515, 2); }, 0, 255, 32}),
    [](const ::testing::TestParamInfo<FadeCase>& info) { return std::string(info.param.what); });

TEST(MenuActorKinds, FadeCountsUpBySixBeforeItsLastStep) {
    Actor fade;
    fade.InitMenuFade(400, 300, 0);
    // 42 steps of 6 give 252. The 43rd would give 258 and is held at 255.
    for (int n = 1; n <= 42; ++n) {
        RunOnce(fade);
        ASSERT_EQ(fade.alpha, 6 * n);
    }
    RunOnce(fade);
    EXPECT_EQ(fade.alpha, 255);
}

TEST(MenuActorKinds, InitialiserSetsTheCommonFields) {
    Actor actor;
    // These stale values stand for an actor that was used before; the initialiser has to reset
    // each of them.
    actor.leaving = 1;
    actor.settled = 1;
    actor.timer = 77;
    actor.InitMenuBackdrop(400, 300, 0);
    EXPECT_EQ(actor.kind, 104);
    EXPECT_EQ(actor.active, 1);
    EXPECT_EQ(actor.timer, 0);
    EXPECT_EQ(actor.settled, 0);
    EXPECT_EQ(actor.leaving, 0);
    EXPECT_EQ(actor.variant, 0);
    EXPECT_DOUBLE_EQ(actor.spin, 1.5707963267948966);
    EXPECT_EQ(actor.drawW, 800);
    EXPECT_EQ(actor.drawH, 600);
}

TEST(MenuActorKinds, PortraitSlidesToItsStopAndLeavesRight) {
    Actor portrait;
    portrait.InitMenuPortrait(672, 279, 3);
    // The way is 672 - 544 = 128 pixels at 6 an update. After 21 updates x is 546, and the 22nd
    // stops at 544 without overshooting to 540.
    EXPECT_EQ(UpdatesUntil(portrait, [](const Actor& a) { return a.x == 544.0; }), 22);
    // Counting goes on from update 22, so the fade's 32 updates leave ten.
    EXPECT_EQ(UpdatesUntil(portrait, [](const Actor& a) { return a.alpha == 255; }), 32 - 22);
    EXPECT_EQ(portrait.timer, 32);

    portrait.leaving = 1;
    const int gone = UpdatesUntil(portrait, [](const Actor& a) { return a.active == 0; });
    // Alpha falls by 8 an update: 31 updates leave 7 and the 32nd takes it below zero. In that
    // time x moves 32 * 6 = 192 to the right.
    EXPECT_EQ(gone, 32);
    EXPECT_DOUBLE_EQ(portrait.x, 544.0 + 192.0);
}

TEST(MenuActorKinds, PortraitToldToLeaveEarlyTurnsAtOnce) {
    Actor portrait;
    portrait.InitMenuPortrait(672, 279, 1);
    for (int i = 0; i < 10; ++i) {
        RunOnce(portrait);
    }
    EXPECT_DOUBLE_EQ(portrait.x, 612.0);
    EXPECT_EQ(portrait.alpha, 80);
    // The portrait is still sliding in here, at 672 - 10 * 6 = 612 with alpha 10 * 8 = 80. The
    // next update already runs both backwards.
    portrait.leaving = 1;
    RunOnce(portrait);
    EXPECT_DOUBLE_EQ(portrait.x, 618.0);
    EXPECT_EQ(portrait.alpha, 72);
    // Nine updates bring alpha from 72 to 0, but the actor ends only on the tenth, when alpha
    // would pass below zero.
    EXPECT_EQ(UpdatesUntil(portrait, [](const Actor& a) { return a.active == 0; }), 10);
}

TEST(MenuActorKinds, NamePlateLeavesInThirtyTwoUpdatesAndRestartsWhenReinitialised) {
    Actor plate;
    plate.InitMenuNamePlate(198, 52, 3);
    EXPECT_EQ(plate.srcY, 128);
    UpdatesUntil(plate, [](const Actor& a) { return a.settled == 1; });
    plate.leaving = 1;
    for (int i = 0; i < 10; ++i) {
        RunOnce(plate);
    }
    // Initialising in the middle of the exit has to drop the leaving flag and restart the fade
    // from 0; the first update then shows 8.
    plate.InitMenuNamePlate(198, 52, 1);
    EXPECT_EQ(plate.srcY, 0);
    EXPECT_EQ(plate.alpha, 0);
    EXPECT_EQ(plate.leaving, 0);
    EXPECT_EQ(plate.settled, 0);
    RunOnce(plate);
    EXPECT_EQ(plate.alpha, 8);

    UpdatesUntil(plate, [](const Actor& a) { return a.settled == 1; });
    plate.leaving = 1;
    EXPECT_EQ(UpdatesUntil(plate, [](const Actor& a) { return a.active == 0; }), 32);
}

TEST(MenuActorKinds, BandsAreWideAndMirroredForVariantZero) {
    Actor right;
    right.InitMenuBand(400, 16, 0);
    // Both draw sizes are negative for variant 0 while the source size stays positive, so the
    // picture is flipped on both axes.
    EXPECT_EQ(right.drawW, -800);
    EXPECT_EQ(right.drawH, -32);
    EXPECT_EQ(right.srcW, 800);
    EXPECT_EQ(right.srcH, 32);
    EXPECT_DOUBLE_EQ(right.vx, 1.0);

    Actor left;
    // Stale vertical motion that the initialiser has to clear, or the band would drift off its
    // row.
    left.vy = 5;
    left.ay = 1;
    left.InitMenuBand(1200, 584, 1);
    EXPECT_EQ(left.drawW, 800);
    EXPECT_DOUBLE_EQ(left.vx, -1.0);
    EXPECT_DOUBLE_EQ(left.vy, 0.0);
    EXPECT_DOUBLE_EQ(left.ay, 0.0);
}

struct BandBoundsCase {
    double x;
    bool staysActive;
};

class BandBoundsTest : public ::testing::TestWithParam<BandBoundsCase> {};

// The band's box reaches 400 pixels further out than any other actor's, so a
// band 800 wide can scroll fully off before it is cleared.
TEST_P(BandBoundsTest, WideBoxForBandsOnly) {
    const BandBoundsCase& c = GetParam();
    Actor band;
    band.InitMenuBand(c.x, 16, 0);
    band.CheckBounds();
    EXPECT_EQ(band.active != 0, c.staysActive) << c.x;

    Actor portrait;
    portrait.InitMenuPortrait(c.x, 279, 1);
    portrait.CheckBounds();
    // The portrait gets the same x values but a box from -100 to 900, so 900.5 keeps the band and
    // clears the portrait.
    EXPECT_EQ(portrait.active != 0, c.x >= -100 && c.x <= 900) << c.x;
}

INSTANTIATE_TEST_SUITE_P(Edges, BandBoundsTest,
                         ::testing::Values(BandBoundsCase{-400.0, true}, BandBoundsCase{-400.5, false},
                                           BandBoundsCase{1100.0, true}, BandBoundsCase{1200.0, true},
                                           BandBoundsCase{1200.5, false}, BandBoundsCase{900.5, true}));

TEST(MenuActorKinds, BandMovesOnePixelAFrameUntilTheBoundsClearIt) {
    Actor band;
    band.InitMenuBand(400, 16, 0);
    // The limit is raised because the default of 400 would return 0 here. Update 802 checks x at
    // 400 + 801 = 1201, clears the band and still moves it on to 1202.
    const int gone = UpdatesUntil(band, [](const Actor& a) { return a.active == 0; }, 2000);
    // Cleared by the check of the update that finds it past 1200.
    EXPECT_EQ(gone, 802);
    EXPECT_DOUBLE_EQ(band.x, 1202.0);
}

TEST(MenuActorKinds, OverlaysAndFallingStrip) {
    Actor in;
    in.InitMenuOverlayIn(400, 300, 0);
    EXPECT_EQ(UpdatesUntil(in, [](const Actor& a) { return a.alpha == 255; }), 43);
    RunOnce(in);
    // A finished fade-in stays active at full alpha, whereas the fade-out below ends itself once
    // its alpha has run out.
    EXPECT_EQ(in.active, 1);

    Actor out;
    out.InitMenuOverlayOut(400, 300, 0);
    EXPECT_EQ(out.alpha, 255);
    EXPECT_EQ(UpdatesUntil(out, [](const Actor& a) { return a.active == 0; }), 43);
    EXPECT_EQ(out.alpha, 0);

    Actor strip;
    strip.InitMenuFallingStrip(400, 100, 0);
    EXPECT_EQ(strip.srcY, 64);
    // The strip falls one pixel an update and ends on the 181st, still well inside the screen, so
    // its own update ends it and not the bounds check.
    EXPECT_EQ(UpdatesUntil(strip, [](const Actor& a) { return a.active == 0; }), 181);
    EXPECT_DOUBLE_EQ(strip.y, 100.0 + 181.0);
}

TEST(MenuActorKinds, OtherKindsAreLeftAlone) {
    Actor actor;
    actor.kind = 111;
    actor.active = 1;
    actor.alpha = 17;
    // Called directly, without the bounds check, so unchanged fields show that this update itself
    // ignores kind 111.
    actor.UpdateMenuKind();
    EXPECT_EQ(actor.alpha, 17);
    EXPECT_EQ(actor.timer, 0);
}

}  // namespace
