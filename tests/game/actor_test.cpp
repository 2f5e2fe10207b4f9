/*
 * Checks the stage's pooled actors from spawn to end: which slot a spawn takes, what it writes
 * there, how the actor moves and fades, and when it goes inactive. A fixture links a fresh pool
 * into ActorTable, so SpawnActor, which takes no pool argument, fills slots the tests read back by
 * number. Time advances through the pool's Pass, which runs the bounds check before the update for
 * a slot that was active when its turn came. Random starts are tested by reseeding rand and
 * replaying its draws, or by overwriting the drawn values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/game/actor_pool.h"

namespace {

// A quarter turn in radians, pi / 2, which some kinds expect in spin right after a spawn.
constexpr double kRightAngleSpin = 1.5707963267948966;

// Gives a test its own seeded pool. The pool registers its actors in the global ActorTable when
// built and clears the table when destroyed, so two pools must not be alive at once.
class ActorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed keeps the scattered positions and spark speeds the same from run to run.
        std::srand(12345);
        pool = MakeActorPool();
    }
    Actor& A(int slot) { return pool->actors[slot]; }
    std::unique_ptr<ActorPool> pool;
};

// The state of a slot before its first spawn. Other tests lean on it: kind 1 and x 500 are how
// they recognise a slot that no spawn has touched.
TEST_F(ActorTest, ConstructorValues) {
    const Actor& a = A(0);
    EXPECT_EQ(a.x, 500.0);
    EXPECT_EQ(a.y, 300.0);
    EXPECT_EQ(a.drawW, 64);
    EXPECT_EQ(a.drawH, 64);
    EXPECT_EQ(a.vx, 0.0);
    EXPECT_EQ(a.vy, 1.0);
    EXPECT_EQ(a.active, 0);
    EXPECT_EQ(a.kind, 1);
    EXPECT_EQ(a.srcW, 64);
    EXPECT_EQ(a.srcH, 64);
    EXPECT_EQ(a.alpha, 255);
    EXPECT_EQ(a.spin, 0.0);
    EXPECT_EQ(a.settled + a.leaving + a.spin2 + a.spin3, 0);
}

// Two spawns fill slots 0 and 1. Clearing active is enough to free slot 0, and the next spawn goes
// there instead of to slot 2, so the count stays at 2.
TEST_F(ActorTest, SpawnTakesTheFirstFreeSlot) {
    SpawnActor(10.0, 20.0, kActorExplosion, 0, 7);
    SpawnActor(10.0, 20.0, kActorExplosion, 0, 7);
    A(0).active = 0;
    SpawnActor(30.0, 40.0, kActorAfterimage, 0, 9);
    EXPECT_EQ(A(0).kind, kActorAfterimage);
    EXPECT_EQ(A(0).x, 30.0);
    EXPECT_EQ(A(0).parent, 9);
    EXPECT_EQ(A(1).kind, kActorExplosion);
    EXPECT_EQ(pool->ActiveCount(), 2);
}

// Slots 0 to 189 are filled by hand. The spark and kind 99 are then dropped although slots from
// 190 up are free, while the falling streak lands in slot 190. This keeps room for event actors
// however many effects are on screen.
TEST_F(ActorTest, EffectKindsStopAtSlot190EventKindsUseTheRest) {
    for (int i = 0; i < 190; ++i) {
        A(i).active = 1;
    }
    SpawnActor(100.0, 100.0, kActorSpark, 0, 0);
    SpawnActor(100.0, 100.0, 99, 0, 0);
    EXPECT_EQ(pool->ActiveCount(), 190);
    SpawnActor(100.0, 100.0, kActorFallingStreak, 0, 0);
    EXPECT_EQ(A(190).active, 1);
    EXPECT_EQ(A(190).kind, kActorFallingStreak);
    for (int i = 191; i < kActorPoolSize; ++i) {
        A(i).active = 1;
    }
    SpawnActor(100.0, 100.0, kActorCutIn, 0, 0);  // a full pool drops it
    EXPECT_EQ(pool->ActiveCount(), kActorPoolSize);
}

// A kind with no initialiser must leave the slot inactive and untouched, so slot 0 still shows the
// constructor's kind 1 and x 500 after ten such spawns.
TEST_F(ActorTest, KindsWithoutInitialiserChangeNothing) {
    for (int kind : {0, -3, 12, 100, 111, 1000, 1014, 1024, 1030, 1034}) {
        SpawnActor(1.0, 2.0, kind, 3, 4);
    }
    EXPECT_EQ(pool->ActiveCount(), 0);
    EXPECT_EQ(A(0).kind, 1);
    EXPECT_EQ(A(0).x, 500.0);
}

// The fields expected straight after a spawn. There is no vx column because it is 0 except for the
// two spark kinds, whose speed is random.
struct EffectStartCase {
    int kind;
    int variant;
    int drawW, drawH;
    int srcX, srcY, srcW, srcH;
    int alpha;
    double vy, ay;
};

class EffectStartTest : public ActorTest, public ::testing::WithParamInterface<EffectStartCase> {};

TEST_P(EffectStartTest, InitialiserSetsSizesSourceAlphaAndMotion) {
    const EffectStartCase& c = GetParam();
    // Planted values the initialiser has to overwrite. On a fresh slot vx is 0 already, so a
    // missing reset would pass unnoticed and show up only when a slot is reused.
    A(0).ax = 9.0;
    A(0).vx = 9.0;
    SpawnActor(400.0, 300.0, c.kind, c.variant, 5);
    const Actor& a = A(0);
    EXPECT_EQ(a.active, 1);
    EXPECT_EQ(a.kind, c.kind);
    EXPECT_EQ(a.variant, c.variant);
    EXPECT_EQ(a.parent, 5);
    EXPECT_EQ(a.timer, 0);
    EXPECT_EQ(a.drawW, c.drawW);
    EXPECT_EQ(a.drawH, c.drawH);
    EXPECT_EQ(a.srcX, c.srcX);
    EXPECT_EQ(a.srcY, c.srcY);
    EXPECT_EQ(a.srcW, c.srcW);
    EXPECT_EQ(a.srcH, c.srcH);
    EXPECT_EQ(a.alpha, c.alpha);
    EXPECT_EQ(a.ax, 0.0);
    // The two spark kinds draw their velocity, so only its range is checked: a remainder of 0 to 2
    // less 1 gives -1 to 1, and 0 to 4 less 2 gives -2 to 2. The vy column of their rows is not
    // compared.
    if (c.kind == kActorSpark || c.kind == kActorTinySpark) {
        const double reach = (c.kind == kActorSpark) ? 1.0 : 2.0;  // rand() % 3 - 1, rand() % 5 - 2
        EXPECT_LE(std::abs(a.vx), reach);
        EXPECT_LE(std::abs(a.vy), reach);
    } else {
        EXPECT_EQ(a.vx, 0.0);
        EXPECT_EQ(a.vy, c.vy);
    }
    EXPECT_EQ(a.ay, c.ay);
}

// Variant matters for two kinds here. Kind 3 with variant 2 stretches the same 96 by 96 source to
// 256 by 256, and kind 10 with variant 2 takes another source rectangle, alpha and motion.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EffectStartTest,
    ::testing::Values(EffectStartCase{1, 0, 0, 0, 0, 0, 512, 512, 250, 0.0, 0.0},
                      EffectStartCase{2, 0, 64, 64, 0, 0, 64, 64, 125, 0.0, 0.0},
                      EffectStartCase{3, 0, 96, 96, 0, 0, 96, 96, 155, 0.1, 0.0},
                      EffectStartCase{3, 2, 256, 256, 0, 0, 96, 96, 155, 0.1, 0.0},
                      EffectStartCase{4, 0, 8, 8, 0, 0, 64, 64, 255, 0.0, 0.0},
                      EffectStartCase{5, 0, 32, 32, 0, 0, 32, 32, 155, 0.0, 0.0},
                      EffectStartCase{6, 0, 800, 600, 0, 0, 800, 600, 250, 0.0, 0.0},
                      EffectStartCase{7, 0, 32, 32, 0, 0, 32, 32, 155, 0.0, 0.0},
                      EffectStartCase{8, 0, 32, 32, 0, 0, 32, 32, 155, 0.0, 0.0},
                      EffectStartCase{9, 0, 32, 32, 0, 0, 256, 256, 255, 0.0, 0.0},
                      EffectStartCase{10, 0, 64, 64, 0, 0, 64, 64, 150, 0.0, 0.0},
                      EffectStartCase{10, 2, 160, 384, 64, 128, 160, 384, 50, 5.0, -0.3},
                      EffectStartCase{11, 0, 64, 64, 0, 320, 64, 64, 252, 0.5, 0.0}));

// A kind marked -1 does not write spin, so an actor in a reused slot inherits the angle of the one
// before it. The planted 32768 makes the difference visible.
TEST_F(ActorTest, SpinIsSetBySomeKindsAndKeptByOthers) {
    struct Case {
        int kind;
        double spin;  // -1: keeps the slot's
    };
    const Case cases[] = {{2, 0.0}, {3, -1}, {4, -1}, {5, -1}, {6, kRightAngleSpin}, {7, -1},
                          {8, -1},  {9, kRightAngleSpin}, {10, kRightAngleSpin}, {11, kRightAngleSpin}};
    for (const Case& c : cases) {
        // Freeing the slot sends the next spawn back to slot 0, where the planted spin is.
        A(0).active = 0;
        A(0).spin = 32768.0;
        SpawnActor(400.0, 300.0, c.kind, 0, 0);
        EXPECT_EQ(A(0).spin, c.spin < 0 ? 32768.0 : c.spin) << c.kind;
    }
}

// The expected offsets are drawn first, then the same seed is set again for the spawns. All three
// share one sequence, so swapping x and y, or one extra draw in an initialiser, would shift the
// values that follow.
TEST_F(ActorTest, ScatteredDotsDrawXThenY) {
    std::srand(99);
    const int rx = std::rand() % 64 - 32;
    const int ry = std::rand() % 64 - 32;
    const int hx = std::rand() % 128 - 64;
    const int hy = std::rand() % 128 - 64;
    const int sx = std::rand() % 3 - 1;
    const int sy = std::rand() % 3 - 1;
    std::srand(99);
    SpawnActor(400.0, 300.0, kActorShrinkingDot, 0, 0);
    SpawnActor(400.0, 300.0, kActorHomingDot, 0, 0);
    SpawnActor(400.0, 300.0, kActorSpark, 0, 0);
    EXPECT_EQ(A(0).x, 400.0 + rx);
    EXPECT_EQ(A(0).y, 300.0 + ry);
    EXPECT_EQ(A(1).x, 400.0 + hx);
    EXPECT_EQ(A(1).y, 300.0 + hy);
    EXPECT_EQ(A(2).vx, sx);
    EXPECT_EQ(A(2).vy, sy);
}

struct LifetimeCase {
    int kind;
    int variant;
    int updates;  // the update on which the actor ends
};

class LifetimeTest : public ActorTest, public ::testing::WithParamInterface<LifetimeCase> {};

// The pool parks the player at (-1000, -1000), so the dots run their full time instead of ending
// on contact. An actor that outlives the limit returns 1001 and fails the comparison.
TEST_P(LifetimeTest, EndsOnItsUpdate) {
    const LifetimeCase& c = GetParam();
    SpawnActor(500.0, 300.0, c.kind, c.variant, 0);
    ASSERT_EQ(A(0).active, 1);
    A(0).vx = 0.0;  // sparks: as if both draws gave 1
    A(0).vy = (c.kind == kActorSpark || c.kind == kActorTinySpark) ? 0.0 : A(0).vy;
    EXPECT_EQ(pool->UpdatesUntilGone(0, 1000), c.updates);
}

// Some lengths follow from the starting alpha: kind 10 begins at 150 and loses 3 a pass, so it
// ends on update 50. Both variants listed for kind 1, and for kind 3, last equally long.
INSTANTIATE_TEST_SUITE_P(Kinds, LifetimeTest,
                         ::testing::Values(LifetimeCase{1, 0, 54}, LifetimeCase{1, 3, 54}, LifetimeCase{2, 0, 48},
                                           LifetimeCase{3, 0, 56}, LifetimeCase{3, 2, 56}, LifetimeCase{4, 0, 48},
                                           LifetimeCase{5, 0, 32}, LifetimeCase{6, 0, 84}, LifetimeCase{7, 0, 32},
                                           LifetimeCase{8, 0, 32}, LifetimeCase{9, 0, 64}, LifetimeCase{10, 0, 50},
                                           LifetimeCase{kActorTitlePart1, 0, 181}, LifetimeCase{kActorTitlePart4, 0, 181},
                                           LifetimeCase{kActorCutIn, 1, 170}));

// The variant picks the three angles, while growth and lifetime are shared. After 53 passes the
// rings are still active, and pass 54 ends them at 1080 pixels, which is 20 for each pass from a
// size of 0.
TEST_F(ActorTest, RingGrowsAndFadesWithItsThreeAngles) {
    SpawnActor(400.0, 300.0, kActorRing, 0, 0);
    SpawnActor(400.0, 300.0, kActorRing, 2, 0);
    SpawnActor(400.0, 300.0, kActorRing, 3, 0);
    const int triples[3][3] = {{15000, 0, 0}, {20000, 10000, 15000}, {25000, 20000, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(A(i).spin, triples[i][0]);
        EXPECT_EQ(A(i).spin2, triples[i][1]);
        EXPECT_EQ(A(i).spin3, triples[i][2]);
    }
    for (int n = 1; n < 54; ++n) {
        pool->Pass();
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(A(i).active, 1);
    }
    pool->Pass();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(A(i).active, 0);
        EXPECT_EQ(A(i).alpha, 10);
        EXPECT_EQ(A(i).drawW, 1080);
        EXPECT_EQ(A(i).drawH, 1080);
    }
}

// The spark changes cell on every third pass and the explosion on its fourth. After 24 passes the
// spark has made 8 steps of 64, which wraps srcX to 0 and moves srcY down to the second row.
TEST_F(ActorTest, SparkAndExplosionStepThroughTheirSheets) {
    SpawnActor(500.0, 300.0, kActorSpark, 0, 0);
    SpawnActor(500.0, 300.0, kActorExplosion, 0, 0);
    A(0).vx = A(0).vy = 0.0;
    pool->Pass();
    pool->Pass();
    EXPECT_EQ(A(0).srcX, 0);
    pool->Pass();
    EXPECT_EQ(A(0).srcX, 64);
    EXPECT_EQ(A(1).srcX, 0);
    pool->Pass();
    EXPECT_EQ(A(1).srcX, 96);
    // Four passes have run already, so these twenty bring the total to 24.
    for (int n = 4; n < 24; ++n) {
        pool->Pass();
    }
    EXPECT_EQ(A(0).srcX, 0);
    EXPECT_EQ(A(0).srcY, 64);
    EXPECT_NEAR(A(1).y, 300.0 + 0.1 * 24, 1e-9);
}

// The player is moved onto the dot only after the spawn, because the spawn scatters the dot at
// random. The timer of 1 shows that the update which ends the dot still counts.
TEST_F(ActorTest, ShrinkingDotEndsOnThePlayer) {
    SpawnActor(500.0, 300.0, kActorShrinkingDot, 0, 0);
    pool->player.x = A(0).x;
    pool->player.y = A(0).y;
    pool->Pass();
    EXPECT_EQ(A(0).active, 0);
    EXPECT_EQ(A(0).timer, 1);
}

// Both axes step by 1 toward the player, and an axis that is already level steps by +1. So x goes
// 501, 502, 503 and then swaps between 504 and 503.
TEST_F(ActorTest, HomingDotStepsOnePixelTowardThePlayer) {
    SpawnActor(500.0, 300.0, kActorHomingDot, 0, 0);
    A(0).x = 500.0;
    A(0).y = 300.0;
    pool->player.x = 503.0;
    pool->player.y = 290.0;
    pool->Pass();
    EXPECT_EQ(A(0).x, 501.0);
    EXPECT_EQ(A(0).y, 299.0);
    pool->Pass();
    pool->Pass();
    EXPECT_EQ(A(0).x, 503.0);
    EXPECT_EQ(A(0).active, 1);
    EXPECT_EQ(A(0).drawW, 29);
    for (int n = 0; n < 7; ++n) {
        pool->Pass();
    }
    // x keeps hopping by 1 around the player; the y reaches it after 10.
    EXPECT_EQ(A(0).y, 290.0);
    EXPECT_EQ(A(0).x, 504.0);
    // On pass 10 the dot is at (504, 290) and on pass 11 at (503, 291). With the two axes out of
    // step it does not stand on the player, and so it stays active.
    pool->Pass();
    EXPECT_EQ(A(0).x, 503.0);
    EXPECT_EQ(A(0).active, 1);  // the y stepped off again (vy +1 when equal)
}

// Variant 2 keeps its alpha of 50. Losing 3 a pass, as variant 0 does, it would have run out after
// 17 passes, well inside these 30.
TEST_F(ActorTest, AfterimagePillarNeverFades) {
    SpawnActor(500.0, 300.0, kActorAfterimage, 2, 0);
    for (int n = 0; n < 30; ++n) {
        pool->Pass();
    }
    EXPECT_EQ(A(0).alpha, 50);
    EXPECT_EQ(A(0).active, 1);
}

// At half a pixel a pass, 220 passes take y from 590 to exactly 700, which is still inside. Pass
// 221 checks 700 and then moves to 700.5, so the check that clears it comes one pass later.
TEST_F(ActorTest, GameOverFigureDriftsDownUntilTheBounds) {
    SpawnActor(400.0, 590.0, kActorGameOverFigure, 0, 0);
    pool->Pass();
    EXPECT_EQ(A(0).srcX, 64);
    EXPECT_EQ(A(0).srcY, 320);
    for (int n = 2; n <= 220; ++n) {
        pool->Pass();
    }
    EXPECT_EQ(A(0).y, 700.0);
    EXPECT_EQ(A(0).active, 1);
    pool->Pass();
    EXPECT_EQ(A(0).active, 1);
    pool->Pass();  // the 222nd update's bounds check sees 700.5
    EXPECT_EQ(A(0).active, 0);
    EXPECT_EQ(A(0).timer, 222);
}

// A position for one kind and the active value that CheckBounds must leave.
struct BoundsCase {
    int kind;
    double x, y;
    int active;
};

class BoundsTest : public ActorTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(BoundsTest, BoxIncludesItsEdges) {
    const BoundsCase& c = GetParam();
    Actor& a = A(0);
    // The slot is set up by hand because CheckBounds needs only the kind, the position and the
    // active flag, and a spawn could scatter the position.
    a.kind = c.kind;
    a.x = c.x;
    a.y = c.y;
    a.active = 1;
    a.CheckBounds();
    EXPECT_EQ(a.active, c.active);
}

// The rows show three boxes. Kind 2 has x from -100 to 900 and y from -100 to 700. Kind 107 has x
// from -400 to 1200 but still ends at y 700. Kind 1032 reaches from -400 to 1600 across and to
// 1200 down. Kind 1021 at x 1000 is outside, so it does not share the wider ones.
INSTANTIATE_TEST_SUITE_P(
    Edges, BoundsTest,
    ::testing::Values(BoundsCase{2, 900.0, 300.0, 1}, BoundsCase{2, 500.0, -100.0, 1}, BoundsCase{2, -100.0, 700.0, 1},
                      BoundsCase{2, 900.5, 300.0, 0}, BoundsCase{2, 500.0, 700.5, 0}, BoundsCase{2, -100.5, 300.0, 0},
                      BoundsCase{107, 1100.0, 300.0, 1}, BoundsCase{107, 1200.0, 300.0, 1},
                      BoundsCase{107, 1200.5, 300.0, 0}, BoundsCase{107, -400.0, 300.0, 1},
                      BoundsCase{107, 500.0, 700.5, 0}, BoundsCase{1032, 1600.0, 1200.0, 1},
                      BoundsCase{1032, -400.0, -400.0, 1}, BoundsCase{1032, 1600.5, 0.0, 0},
                      BoundsCase{1032, 0.0, -400.5, 0}, BoundsCase{1021, 1000.0, 300.0, 0}));

// Pass looks at active once, before the bounds check, so an actor cleared by that check still gets
// its update: the timer reaches 1 and alpha drops from 150 to 147.
TEST_F(ActorTest, UpdateRunsInTheFrameTheBoundsCheckClearsIt) {
    SpawnActor(900.5, 300.0, kActorAfterimage, 0, 0);
    pool->Pass();
    EXPECT_EQ(A(0).active, 0);
    EXPECT_EQ(A(0).timer, 1);
    EXPECT_EQ(A(0).alpha, 147);
}

// One pass takes alpha from 250 to 247 and leaves y where it was.
TEST_F(ActorTest, FadeLosesThreeAlphaPerUpdateWithoutMoving) {
    SpawnActor(400.0, 300.0, kActorStageFade, 0, 0);
    pool->Pass();
    EXPECT_EQ(A(0).alpha, 247);
    EXPECT_EQ(A(0).y, 300.0);
    EXPECT_EQ(A(0).timer, 1);
}

}  // namespace
