/*
 * Drives the guards through their whole life and checks the exact numbers they pass through.
 * SpawnGuard takes a slot from the global table, Pass then steps the active guards, and the tests
 * read guard 0 and the shot pool directly. Pass does not step the shots, so slots fill in order
 * and the active count doubles as a count of shots spawned. Random positions are checked by
 * seeding std::rand, drawing the expected values, and seeding it again with the same number before
 * the guard draws.
 */
#include "stage/guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "common/globals.h"
#include "platform/record/record.h"
#include "stage/player.h"
#include "stage/player_shot.h"

namespace {

// The guard and shot pools, wired into the global tables as the stage
// constructor wires them.
struct Pools {
    Guard guards[kGuardPoolSize];
    PlayerShot shots[kPlayerShotPoolSize];
    Player player;

    // The global tables keep raw pointers into this object, so it must stay at one address while
    // guards are spawned or updated. Building the next Pools points the entries at the new arrays.
    Pools() {
        for (int i = 0; i < kGuardPoolSize; ++i) {
            guards[i].active = 0;
            GuardTable[i] = &guards[i];
        }
        for (int i = 0; i < kPlayerShotPoolSize; ++i) {
            shots[i].slot = i;
            shots[i].active = 0;
            PlayerShotTable[i] = &shots[i];
        }
        // The centre of the area that Confine clamps to, x 290 to 790 and y 10 to 590, so a circle
        // of radius 100 around the player stays clear of the clamp.
        player.x = 540.0;
        player.y = 300.0;
    }
};

class GuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        Record::Reset();
        // SoundRequest is global and outlives a test, so a request left by an earlier one would
        // otherwise be counted here.
        std::memset(SoundRequest, 0, sizeof SoundRequest);
        pools = std::make_unique<Pools>();
    }

    Guard& G(int i) { return pools->guards[i]; }

    // The guards' part of the update pass.
    void Pass() {
        for (Guard& g : pools->guards) {
            // The flag is tested once, before Update, so Confine still runs on a guard whose
            // Update has just cleared it. Pool order also decides which guard draws from std::rand
            // first.
            if (g.active != 0) {
                g.Update(pools->player);
                g.Confine();
            }
        }
    }

    // Passes guard 0 through the timers in order, checking its alpha and
    // mode after each.
    struct Step {
        int timer;
        std::int32_t alpha, mode;
    };
    // Call this straight after spawning, because t starts at 0 independently of the guard's own
    // timer. Step timers must ascend: {0, ...} runs one pass, and a following {49, ...} runs 49
    // more before it checks.
    void CheckCourse(std::initializer_list<Step> steps) {
        int t = 0;
        for (const Step& s : steps) {
            while (t <= s.timer) {
                Pass();
                ++t;
            }
            EXPECT_EQ(G(0).alpha, s.alpha) << "after timer " << s.timer;
            EXPECT_EQ(G(0).mode, s.mode) << "after timer " << s.timer;
        }
    }

    // Passes until guard 0 is gone; the timer it had in its last update.
    int TimerAtRemoval(int limit = 2000) {
        for (int n = 0; n < limit; ++n) {
            // Read before the pass, so the result is the timer the final update started with. The
            // guard must be active on entry, otherwise the first round returns its stale timer. A
            // result of -1 means it outlived the limit.
            const int t = G(0).timer;
            Pass();
            if (G(0).active == 0) {
                return t;
            }
        }
        return -1;
    }

    int ActiveShots() const {
        int n = 0;
        for (const PlayerShot& s : pools->shots) {
            // Summing the flags gives a count because an active slot holds exactly 1.
            n += s.active;
        }
        return n;
    }

    int ActiveGuards() const {
        int n = 0;
        for (const Guard& g : pools->guards) {
            n += g.active;
        }
        return n;
    }

    std::unique_ptr<Pools> pools;
};

struct InitCase {
    const char* name;
    std::int32_t kind, spawnArg;
    std::int32_t mode, hitW, hitH, drawW, drawH, srcX, srcY, srcW, srcH, alpha;
    double vy, ay;
};

// Kind 5 appears twice because its spawn argument selects the behaviour: with 2 it starts in mode
// 2, already moving, with no drawn size and alpha 0.
const InitCase kInitCases[] = {
    {"option 1", 1, 0, 1, 32, 32, 64, 64, 0, 0, 64, 64, 255, 0.0, 0.0},
    {"option 3", 3, 0, 1, 32, 32, 64, 64, 0, 0, 64, 64, 255, 0.0, 0.0},
    {"burst field", 4, 0, 1, 400, 400, 512, 512, 0, 0, 512, 512, 0, 0.0, 0.0},
    {"aura", 5, 0, 1, 64, 64, 256, 256, 126, 126, 258, 258, 1, 0.0, 0.0},
    {"eraser column", 5, 2, 2, 90, 384, 0, 0, 0, 0, 0, 0, 0, 5.0, -0.3},
};

TEST_F(GuardTest, EachKindStartsWithItsNumbers) {
    for (const InitCase& c : kInitCases) {
        SCOPED_TRACE(c.name);
        Guard& g = G(0);
        // Frees slot 0 so that each case lands there again. The 9s and 7s below are leftovers that
        // spawning has to overwrite.
        g.active = 0;
        g.timer = 9;
        g.fireTimer = 9;
        g.vx = 7.0;
        g.ax = 7.0;
        SpawnGuard(600.5, 200.25, c.kind, c.spawnArg);
        ASSERT_EQ(g.active, 1);
        EXPECT_EQ(g.kind, c.kind);
        EXPECT_EQ(g.x, 600.5);
        EXPECT_EQ(g.y, 200.25);
        EXPECT_EQ(g.timer, 0);
        EXPECT_EQ(g.fireTimer, 0);
        EXPECT_DOUBLE_EQ(g.spin, 3.0 * 3.141592653589793 / 2.0);
        EXPECT_EQ(g.mode, c.mode);
        EXPECT_EQ(g.hitW, c.hitW);
        EXPECT_EQ(g.hitH, c.hitH);
        EXPECT_EQ(g.drawW, c.drawW);
        EXPECT_EQ(g.drawH, c.drawH);
        EXPECT_EQ(g.srcX, c.srcX);
        EXPECT_EQ(g.srcY, c.srcY);
        EXPECT_EQ(g.srcW, c.srcW);
        EXPECT_EQ(g.srcH, c.srcH);
        EXPECT_EQ(g.alpha, c.alpha);
        EXPECT_EQ(g.vx, 0.0);
        EXPECT_EQ(g.ax, 0.0);
        EXPECT_EQ(g.vy, c.vy);
        EXPECT_EQ(g.ay, c.ay);
    }
}

TEST_F(GuardTest, OnlyTheAuraStoresItsSpawnArgument) {
    // The 7 marks the field as untouched: it must survive the spawns of kinds 1 and 4, although
    // both are passed 2.
    G(0).spawnArg = 7;
    SpawnGuard(500.0, 300.0, 1, 2);
    EXPECT_EQ(G(0).spawnArg, 7);
    G(0).active = 0;
    SpawnGuard(500.0, 300.0, 4, 2);
    EXPECT_EQ(G(0).spawnArg, 7);
    G(0).active = 0;
    SpawnGuard(500.0, 300.0, 5, 2);
    EXPECT_EQ(G(0).spawnArg, 2);
}

TEST_F(GuardTest, OptionFiresFirstFromWhereItWasCollectedThenCircles) {
    SpawnGuard(400.0, 250.0, 2, 0);
    Pass();
    ASSERT_EQ(ActiveShots(), 1);
    EXPECT_EQ(pools->shots[0].kind, 4);
    // The shot carries the spawn position while the guard already stands on its circle, which
    // fixes the order inside Update: fire first, then move.
    EXPECT_EQ(pools->shots[0].x, 400.0);
    EXPECT_EQ(pools->shots[0].y, 250.0);
    EXPECT_EQ(pools->shots[0].vy, -3.0);
    EXPECT_EQ(G(0).fireTimer, 19);
    EXPECT_DOUBLE_EQ(G(0).x, 540.0);
    EXPECT_DOUBLE_EQ(G(0).y, 400.0);  // 100 below the player
    EXPECT_EQ(G(0).srcX, 64);
    // Then a shot every 20 frames, from its place on the circle.
    std::vector<int> fired;
    for (int t = 1; t <= 60; ++t) {
        const int before = ActiveShots();
        // Taken before the pass, since the shot leaves from the place the guard held before this
        // update moved it.
        const double x = G(0).x;
        Pass();
        if (ActiveShots() != before) {
            fired.push_back(t);
            // No shot is freed here, so the old count is the index of the new shot.
            EXPECT_EQ(pools->shots[before].x, x);
        }
    }
    EXPECT_EQ(fired, (std::vector<int>{20, 40, 60}));
}

TEST_F(GuardTest, OptionCirclesThePlayerAndCyclesFourCells) {
    SpawnGuard(540.0, 300.0, 1, 0);
    for (int t = 0; t <= 157; ++t) {
        Pass();
        EXPECT_DOUBLE_EQ(G(0).x, 540.0 + 100.0 * std::sin(0.01 * t));
        EXPECT_DOUBLE_EQ(G(0).y, 300.0 + 100.0 * std::cos(0.01 * t));
        // Each cell lasts ten timers, starting from the second: timers 0 to 9 give 64, 10 to 19
        // give 128, 20 to 29 give 192, and 30 to 39 wrap to 0.
        EXPECT_EQ(G(0).srcX, ((t / 10 + 1) % 4) * 64) << "timer " << t;
    }
    // At a quarter turn it stands right of the player.
    EXPECT_NEAR(G(0).x, 640.0, 0.01);
}

// Unclamped, the circle would reach y 660 at timer 0 and x of about 860 at timer 157, where the
// angle 1.57 is close to a quarter turn. The limits 590 and 790 are met exactly because clamping
// assigns the bound.
TEST_F(GuardTest, OptionNearTheEdgeIsFlattenedIntoTheField) {
    pools->player.x = 760.0;
    pools->player.y = 560.0;
    SpawnGuard(760.0, 560.0, 3, 0);
    Pass();
    EXPECT_EQ(G(0).y, 590.0);
    for (int t = 1; t <= 157; ++t) {
        Pass();
    }
    EXPECT_EQ(G(0).x, 790.0);
}

TEST_F(GuardTest, TwentyOneOptionsFillThePool) {
    for (int i = 0; i < kGuardPoolSize; ++i) {
        SpawnGuard(500.0, 300.0, 1 + i % 3, 0);
    }
    EXPECT_EQ(ActiveGuards(), kGuardPoolSize);
    auto before = std::make_unique<Guard[]>(kGuardPoolSize);
    // Comparing raw bytes of the whole array catches a write to any field of any guard, not just a
    // change in the active count.
    std::memcpy(before.get(), pools->guards, sizeof pools->guards);
    SpawnGuard(500.0, 300.0, 4, 0);
    SpawnGuard(500.0, 300.0, 5, 2);
    EXPECT_EQ(std::memcmp(before.get(), pools->guards, sizeof pools->guards), 0);
}

TEST_F(GuardTest, UnknownKindsSpawnNothing) {
    for (std::int32_t kind : {0, 6, -1}) {
        SpawnGuard(500.0, 300.0, kind, 0);
    }
    EXPECT_EQ(ActiveGuards(), 0);
}

TEST_F(GuardTest, BurstFieldSpawns56BlastsAndEndsAtTimer110) {
    std::srand(12345);
    // Drawn into variables one at a time because the order matters: the first number gives x, the
    // second y.
    const int r1 = std::rand();
    const int r2 = std::rand();
    std::srand(12345);
    SpawnGuard(500.0, 300.0, 4, 0);
    Pass();
    EXPECT_EQ(SoundRequest[12], 1);
    ASSERT_EQ(ActiveShots(), 1);
    const PlayerShot& first = pools->shots[0];
    EXPECT_EQ(first.kind, 10);
    EXPECT_EQ(first.variant, 2);
    // The remainder puts x from 250 left to 249 right of the field's centre; y likewise spans -300
    // to 299.
    EXPECT_EQ(first.x, 500.0 + (r1 % 500 - 250));
    EXPECT_EQ(first.y, 300.0 + (r2 % 600 - 300));
    EXPECT_EQ(G(0).alpha, 1);
    EXPECT_EQ(G(0).spin, 4.71238898038469 + 500.0);

    // Cleared after the first pass so that the check below proves the sound is not requested
    // again.
    SoundRequest[12] = 0;
    const int removedAt = TimerAtRemoval();
    EXPECT_EQ(removedAt, 110);
    // Equals one blast on each even timer from 0 to 110, both ends included.
    EXPECT_EQ(ActiveShots(), 56);
    EXPECT_EQ(SoundRequest[12], 0);
    EXPECT_EQ(G(0).alpha, 0);
    EXPECT_EQ(G(0).x, 500.0);  // it never moves
}

TEST_F(GuardTest, BurstFieldFadesInHoldsAndFadesOut) {
    SpawnGuard(500.0, 300.0, 4, 0);
    // Alpha gains 1 a pass up to 50 and holds. The mode changes at timer 60 with alpha still 50,
    // then it loses 1 a pass: 49 at 61 and 1 at 109, reaching 0 at 110.
    CheckCourse({{0, 1, 1}, {49, 50, 1}, {59, 50, 1}, {60, 50, 2}, {61, 49, 2}, {109, 1, 2}});
}

TEST_F(GuardTest, RandomDrawsAreMadeEvenWithTheShotPoolFull) {
    for (int i = 0; i < kPlayerShotPoolSize; ++i) {
        SpawnPlayerShot(500.0, 300.0, 2, 0.0, 0.0);
    }
    std::srand(99);
    // Skips the four numbers the two guards should use, two each. If a full pool suppressed a
    // draw, the sequence would be at an earlier position and the final comparison would fail.
    std::rand();
    std::rand();
    std::rand();
    std::rand();
    const int fifth = std::rand();
    std::srand(99);
    SpawnGuard(500.0, 300.0, 4, 0);  // draws at timer 0
    SpawnGuard(500.0, 300.0, 5, 0);  // draws nothing at timer 0
    Pass();
    Pass();  // the aura draws at timer 1, the field not
    EXPECT_EQ(std::rand(), fifth);
    EXPECT_EQ(ActiveShots(), kPlayerShotPoolSize);
}

TEST_F(GuardTest, AuraRidesOnThePlayerSpawns85ShotsAndEndsAt170) {
    pools->player.x = 790.0;
    pools->player.y = 10.0;
    SpawnGuard(800.0, 0.0, 5, 0);
    Pass();
    EXPECT_EQ(ActiveShots(), 0);  // nothing at timer 0
    EXPECT_EQ(G(0).x, 790.0);
    EXPECT_EQ(G(0).y, 10.0);
    EXPECT_EQ(G(0).alpha, 3);

    pools->player.x = 500.0;
    pools->player.y = 400.0;
    std::srand(4242);
    const int r1 = std::rand();
    const int r2 = std::rand();
    std::srand(4242);
    Pass();
    ASSERT_EQ(ActiveShots(), 1);
    // From where the aura stood before it followed the player again.
    EXPECT_EQ(pools->shots[0].x, 790.0 + (r1 % 500 - 250));
    // The mask gives 0 to 127, so these shots appear level with the aura or below it, never above.
    EXPECT_EQ(pools->shots[0].y, 10.0 + (r2 & 127));
    EXPECT_EQ(pools->shots[0].kind, 10);
    EXPECT_EQ(pools->shots[0].variant, 0);
    EXPECT_EQ(G(0).x, 500.0);

    EXPECT_EQ(TimerAtRemoval(), 170);
    // Equals one shot on each odd timer from 1 to 169.
    EXPECT_EQ(ActiveShots(), 85);
    EXPECT_EQ(G(0).alpha, 0);
}

TEST_F(GuardTest, AuraAlphaCourse) {
    SpawnGuard(500.0, 300.0, 5, 0);
    // Alpha starts at 1 and gains 2 a pass: 99 after timer 48, then capped at 100 instead of 101.
    // From timer 121 it loses 2 a pass, which brings it to 0 at 170.
    CheckCourse({{0, 3, 1}, {48, 99, 1}, {49, 100, 1}, {120, 100, 2}, {121, 98, 2}});
}

TEST_F(GuardTest, EraserColumnFallsThenRisesUntilAboveMinus100) {
    std::srand(5);
    const int first = std::rand();
    std::srand(5);
    SpawnGuard(540.0, 580.0, 5, 2);
    Pass();
    // The acceleration is applied before the move: 5.0 - 0.3 = 4.7, so 580 becomes 584.7.
    // Repeating that step, y peaks near 619.2 after 16 passes.
    EXPECT_DOUBLE_EQ(G(0).y, 584.7);
    double lowest = G(0).y;
    double previousY = G(0).y;
    // The timer bound ends the loop if the guard is never removed; the active check after it then
    // fails.
    while (G(0).active == 1 && G(0).timer < 500) {
        previousY = G(0).y;
        Pass();
        lowest = std::max(lowest, G(0).y);
    }
    EXPECT_EQ(G(0).active, 0);
    // Together with the next check, this shows removal on the very first pass that ends above
    // -100.
    EXPECT_GE(previousY, -100.0);
    EXPECT_LT(G(0).y, -100.0);
    EXPECT_GT(lowest, 600.0);  // below the field: leaving guards are not clamped
    EXPECT_EQ(G(0).x, 540.0);
    EXPECT_EQ(G(0).spin, 4.71238898038469);
    EXPECT_EQ(ActiveShots(), 0);
    // The first number of the sequence is still unused, so the column drew nothing in its whole
    // life.
    EXPECT_EQ(std::rand(), first);
}

TEST_F(GuardTest, ConfineClampsStayingGuardsIntoThePlayerField) {
    struct Case {
        double x, y, cx, cy;
    };
    // The bounds themselves and points just inside must come back unchanged; each axis is clamped
    // on its own.
    const Case cases[] = {
        {790.0, 590.0, 790.0, 590.0}, {795.0, 600.0, 790.0, 590.0}, {290.0, 10.0, 290.0, 10.0},
        {100.0, -50.0, 290.0, 10.0},  {500.0, 300.0, 500.0, 300.0}, {789.9, 10.1, 789.9, 10.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        G(0).active = 1;
        G(0).mode = kGuardStaying;
        G(0).x = c.x;
        G(0).y = c.y;
        G(0).Confine();
        EXPECT_EQ(G(0).active, 1);
        EXPECT_EQ(G(0).x, c.cx);
        EXPECT_EQ(G(0).y, c.cy);
    }
}

TEST_F(GuardTest, ConfineRemovesLeavingGuardsOutsideTheWideBox) {
    struct Case {
        double x, y;
        bool staysIn;
    };
    // The box runs from -100 to 900 in x and -100 to 700 in y, edges included, so a guard exactly
    // on an edge stays active.
    const Case cases[] = {
        {-100.0, 300.0, true}, {-100.5, 300.0, false}, {900.0, 300.0, true}, {900.5, 300.0, false},
        {500.0, -100.0, true}, {500.0, -100.5, false}, {500.0, 700.0, true}, {500.0, 700.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // Set again for each case, because the one before may have cleared it.
        G(0).active = 1;
        G(0).mode = kGuardLeaving;
        G(0).x = c.x;
        G(0).y = c.y;
        G(0).Confine();
        EXPECT_EQ(G(0).active, c.staysIn ? 1 : 0);
        // Removal only clears the flag; the position is left as it was, not pulled back to the
        // edge.
        EXPECT_EQ(G(0).x, c.x);
        EXPECT_EQ(G(0).y, c.y);
    }
}

}  // namespace
