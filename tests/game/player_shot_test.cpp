/*
 * Drives player shots through spawn, bounds check, update and hit, and compares the fields they
 * leave with worked-out numbers. The fixture builds fresh pools for a test and points the global
 * tables at them; SpawnPlayerShot is handed no pool, so it finds its slot through those tables and
 * the test reads the outcome from the pool itself. Pass plays one frame on one shot, bounds first
 * and motion second, so a shot that moves out of its box is removed a pass later. Screen y grows
 * downwards: a negative vy climbs.
 */
#include "stage/player_shot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/record/record.h"
#include "stage/actor.h"
#include "stage/enemy.h"
#include "stage/player.h"
#include "tests/game/pool_links.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The pools a shot reaches, wired into the global tables the way the stage
// constructor wires them, without the stage's pictures.
struct Pools {
    PlayerShot shots[kPlayerShotPoolSize];
    Enemy enemies[kEnemyPoolSize];
    Enemy* enemyTable[kEnemyPoolSize];
    Actor actors[kActorPoolSize];
    Player player;

    // The global tables keep raw pointers into this object, so it has to stay at one address and
    // outlive the spawns and updates of its test.
    Pools() {
        for (int i = 0; i < kPlayerShotPoolSize; ++i) {
            shots[i].slot = i;
            shots[i].active = 0;
            PlayerShotTable[i] = &shots[i];
        }
        for (int i = 0; i < kEnemyPoolSize; ++i) {
            enemies[i].active = 0;
            enemies[i].slot = i;
            enemyTable[i] = &enemies[i];
            EnemyTable[i] = &enemies[i];
        }
        for (Actor& a : actors) {
            a.active = 0;
        }
        LinkPool(actors, ActorTable);
        LinkPeers(actors);
        player.x = 540.0;
        player.y = 500.0;
    }
};

class PlayerShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        Record::Reset();
        // The new pools are built, and the tables repointed, before the assignment destroys the
        // old ones, which lets a test call SetUp again between cases.
        pools = std::make_unique<Pools>();
    }

    PlayerShot& Shot(int i) { return pools->shots[i]; }

    // One visit of the update pass to a slot.
    void Pass(PlayerShot& s) {
        // The bounds check judges the position left by the pass before. Update is called even when
        // active has just been cleared, so a removed shot still takes one last step.
        s.CheckBounds();
        s.Update(pools->enemyTable, pools->player);
    }

    // Runs the pass on one shot until it is gone; the timer it had in the
    // update that removed it, or -1 if it outlives the limit.
    int TimerAtRemoval(PlayerShot& s, bool withBounds, int limit = 1000) {
        for (int n = 0; n < limit; ++n) {
            // Read before Update, which advances the timer, so the result names the tick being
            // handled and not the one after it.
            const int t = s.timer;
            if (withBounds) {
                s.CheckBounds();
            }
            s.Update(pools->enemyTable, pools->player);
            if (s.active == 0) {
                return t;
            }
        }
        return -1;
    }

    void PlaceEnemy(int slot, double x, double y) {
        pools->enemies[slot].active = 1;
        pools->enemies[slot].x = x;
        pools->enemies[slot].y = y;
    }

    int ActiveShots() const {
        int n = 0;
        for (const PlayerShot& s : pools->shots) {
            n += s.active;
        }
        return n;
    }

    std::unique_ptr<Pools> pools;
};

struct InitCase {
    const char* name;
    std::int32_t kind;
    double angle;
    double speed;
    std::int32_t damage, pierce;
    std::int32_t drawW, drawH, hitW, hitH;
    std::int32_t srcX, srcY, srcW, srcH;
    double vx, vy, ax, ay;
};

// Components of speed 4.0 at angle 0.5, shared by the aimed rows. Variables of one source file are
// initialised in the order they are written, so these two have to stand above the table that uses
// them.
const double kC = 4.0 * std::cos(0.5);
const double kS = 4.0 * std::sin(0.5);

const InitCase kInitCases[] = {
    {"orb", 1, 0.5, 4.0, 1, 50, 64, 64, 48, 48, 0, 0, 64, 64, 0, 0, 0, 0},
    {"large orb", 1, 2.0, 4.0, 1, 50, 128, 128, 96, 96, 0, 0, 64, 64, 0, 0, 0, 0},
    {"needle straight", 2, 0.0, 4.0, 5, 1, 32, 32, 8, 16, 288, 0, 32, 32, 0, -8, 0, 0},
    {"needle angled", 2, 0.5, 4.0, 5, 1, 32, 32, 8, 16, 288, 0, 32, 32, -8 * std::cos(0.5),
     -8 * std::sin(0.5), 0, 0},
    {"growing ball", 3, 2.0, 4.0, 1, 30, 32, 32, 8, 8, 0, 32, 32, 32, 0, -1, 0, 0},
    {"option shot", 4, 0.5, 4.0, 1, 1, 32, 32, 16, 16, 0, 32, 32, 32, kC, kS, 0, -0.1},
    {"option shot both 0", 4, 0.0, 0.0, 1, 1, 32, 32, 16, 16, 0, 32, 32, 32, 0, -3, 0, -0.1},
    {"bouncer", 5, 0.5, 4.0, 1, 1, 16, 32, 8, 16, 128, 0, 16, 32, kC, kS, 0, 0},
    {"bouncer both 0", 5, 0.0, 0.0, 1, 1, 16, 32, 8, 16, 128, 0, 16, 32, 0, -16, 0, 0},
    {"turner", 6, 0.5, 4.0, 1, 1, 32, 32, 16, 16, 128, 32, 32, 32, kC + 2, kS + 2, 0, 0},
    {"turner both 0", 6, 0.0, 0.0, 1, 1, 32, 32, 16, 16, 128, 32, 32, 32, 0, 6, 0, 0},
    {"star", 7, 0.5, 4.0, 10, 1, 32, 32, 32, 32, 160, 0, 64, 64, kC, kS, 0, 0},
    {"star at rest", 7, 0.0, 0.0, 10, 1, 32, 32, 32, 32, 160, 0, 64, 64, 0, 0, 0, 0},
    {"seed", 8, 0.5, 4.0, 1, 1, 16, 32, 16, 32, 144, 0, 16, 32, 0.5 * kC, kS + 3, 0, -0.1},
    {"seed both 0", 8, 0.0, 0.0, 1, 1, 16, 32, 16, 32, 144, 0, 16, 32, 0, 2, 0, -0.1},
    {"burst", 9, 0.5, 4.0, 2, 30, 32, 32, 8, 8, 0, 32, 32, 32, kC + 2, kS + 2, 0, 0},
    {"burst both 0", 9, 0.0, 0.0, 2, 30, 32, 32, 8, 8, 0, 32, 32, 32, 0, 0, 0, 0},
    {"plain 10", 10, 0.0, 0.0, 10, 1, 64, 64, 32, 32, 0, 128, 64, 64, 0, -8, 0, 0},
    {"plain 10 at 3.0", 10, 3.0, 7.0, 10, 1, 64, 64, 32, 32, 0, 128, 64, 64, 0, -8, 0, 0},
    {"pillar", 10, 1.0, 7.0, 5, 6000, 160, 384, 90, 384, 64, 128, 160, 384, 0, 5, 0, -0.3},
    {"blast", 10, 2.0, 7.0, 1, 6000, 96, 96, 64, 64, 512, 0, 96, 96, 0, 0, 0, 0},
};

TEST_F(PlayerShotTest, EachKindStartsWithItsNumbers) {
    for (const InitCase& c : kInitCases) {
        SCOPED_TRACE(c.name);
        PlayerShot& s = Shot(0);
        std::memset(s.work, 0x55, sizeof s.work);
        s.active = 0;
        s.timer = 77;
        s.spin = 123;
        s.alpha = 3;
        SpawnPlayerShot(400.5, 300.25, c.kind, c.angle, c.speed);
        ASSERT_EQ(s.active, 1);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.x, 400.5);
        EXPECT_EQ(s.y, 300.25);
        EXPECT_EQ(s.timer, 0);
        EXPECT_EQ(s.alpha, 255);
        if (c.kind != 2 || c.angle == 0.0) {
            EXPECT_EQ(s.spin, 0);
        }
        EXPECT_EQ(s.damage, c.damage);
        EXPECT_EQ(s.pierce, c.pierce);
        EXPECT_EQ(s.drawW, c.drawW);
        EXPECT_EQ(s.drawH, c.drawH);
        EXPECT_EQ(s.hitW, c.hitW);
        EXPECT_EQ(s.hitH, c.hitH);
        EXPECT_EQ(s.srcX, c.srcX);
        EXPECT_EQ(s.srcY, c.srcY);
        EXPECT_EQ(s.srcW, c.srcW);
        EXPECT_EQ(s.srcH, c.srcH);
        EXPECT_DOUBLE_EQ(s.vx, c.vx);
        EXPECT_DOUBLE_EQ(s.vy, c.vy);
        EXPECT_DOUBLE_EQ(s.ax, c.ax);
        EXPECT_DOUBLE_EQ(s.ay, c.ay);
    }
}

TEST_F(PlayerShotTest, OnlyKinds1_2_7And10ClearTheirWorkWords) {
    for (std::int32_t kind = 1; kind <= 10; ++kind) {
        SCOPED_TRACE(kind);
        PlayerShot& s = Shot(0);
        s.active = 0;
        std::memset(s.work, 0, sizeof s.work);
        // One marked word tells the groups apart: 0 where the spawn clears the array, 42 where the
        // previous shot's contents stay.
        s.work[9] = 42;
        SpawnPlayerShot(400.0, 300.0, kind, 0.5, 1.0);
        const bool clears = kind == 1 || kind == 2 || kind == 7 || kind == 10;
        EXPECT_EQ(s.work[9], clears ? 0 : 42);
    }
}

TEST_F(PlayerShotTest, VariantsComeFromTheAngle) {
    struct Case {
        std::int32_t kind;
        double angle;
        std::int32_t variant;
    };
    // Kind 3 cuts the angle towards zero, so 2.9 gives 2 and -0.5 gives 0. Kind 10 compares
    // exactly, so 1.0000001 is no longer the pillar and drops to variant 0.
    const Case cases[] = {{3, 1.0, 1}, {3, 2.9, 2}, {3, 3.0, 3}, {3, -0.5, 0},
                          {10, 0.0, 0}, {10, 1.0, 1}, {10, 2.0, 2}, {10, 1.0000001, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Shot(0).active = 0;
        Shot(0).variant = 99;
        SpawnPlayerShot(400.0, 300.0, c.kind, c.angle, 0.0);
        EXPECT_EQ(Shot(0).variant, c.variant);
    }
    // Kinds without variants leave the field as it was.
    Shot(0).active = 0;
    Shot(0).variant = 99;
    SpawnPlayerShot(400.0, 300.0, 4, 3.0, 0.0);
    EXPECT_EQ(Shot(0).variant, 99);
}

// The start is kept as integers cut towards zero: -20.9 becomes -20, where rounding down would
// give -21.
TEST_F(PlayerShotTest, PillarKeepsItsStartTruncated) {
    SpawnPlayerShot(500.9, -20.9, 10, 1.0, 0.0);
    EXPECT_EQ(Shot(0).work[0], 500);
    EXPECT_EQ(Shot(0).work[1], -20);
}

// A full turn is 65536 units, and the figures fit (angle - pi/2) * 65536 / (2 * pi) cut towards
// zero: 0.5 gives -11168.8 and so -11168. Angle 0 is the exception, since the same sum would give
// -16384, yet the straight needle stays unturned.
TEST_F(PlayerShotTest, NeedleSpinFollowsItsAngle) {
    struct Case {
        double angle;
        std::int32_t spin;
    };
    // Angle pi/2 is drawn unturned, like angle 0; pi is a quarter turn.
    const Case cases[] = {{0.0, 0}, {kPi / 2, 0}, {kPi, 16384}, {0.5, -11168}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Shot(0).active = 0;
        SpawnPlayerShot(400.0, 300.0, 2, c.angle, 3.0);
        EXPECT_EQ(Shot(0).spin, c.spin);
    }
    Shot(0).active = 0;
    SpawnPlayerShot(400.0, 300.0, 2, kPi / 2, 3.0);
    // The cosine of the double nearest pi/2 is not quite 0, so vx is only required to be close.
    EXPECT_NEAR(Shot(0).vx, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(Shot(0).vy, -8.0);
}

TEST_F(PlayerShotTest, SpawnTakesTheFirstFreeSlot) {
    SpawnPlayerShot(400.0, 300.0, 2, 0.0, 0.0);
    SpawnPlayerShot(400.0, 300.0, 2, 0.0, 0.0);
    EXPECT_EQ(Shot(0).active, 1);
    EXPECT_EQ(Shot(1).active, 1);
    Shot(0).active = 0;
    SpawnPlayerShot(410.0, 300.0, 4, 0.0, 0.0);
    EXPECT_EQ(Shot(0).kind, 4);
    EXPECT_EQ(Shot(0).x, 410.0);
    EXPECT_EQ(ActiveShots(), 2);
}

TEST_F(PlayerShotTest, FullPoolAndUnknownKindsLeaveThePoolUnchanged) {
    SpawnPlayerShot(400.0, 300.0, 0, 0.0, 0.0);
    SpawnPlayerShot(400.0, 300.0, 11, 0.0, 0.0);
    SpawnPlayerShot(400.0, 300.0, -1, 0.0, 0.0);
    EXPECT_EQ(ActiveShots(), 0);

    for (int i = 0; i < kPlayerShotPoolSize; ++i) {
        SpawnPlayerShot(400.0, 300.0 + i, 2, 0.0, 0.0);
    }
    ASSERT_EQ(ActiveShots(), kPlayerShotPoolSize);
    auto before = std::make_unique<PlayerShot[]>(kPlayerShotPoolSize);
    // Comparing the whole pool byte for byte catches a write to any slot, whichever field it
    // touched.
    std::memcpy(before.get(), pools->shots, sizeof pools->shots);
    SpawnPlayerShot(500.0, 500.0, 4, 0.0, 0.0);
    EXPECT_EQ(std::memcmp(before.get(), pools->shots, sizeof pools->shots), 0);
}

TEST_F(PlayerShotTest, MotionStepAddsAccelerationFirst) {
    SpawnPlayerShot(500.0, 500.0, 4, 0.0, 0.0);
    Pass(Shot(0));
    // The shot starts at vy -3 with ay -0.1. Velocity changes first, to -3.1, and then moves it to
    // 496.9; moving first would have left it at 497.
    EXPECT_DOUBLE_EQ(Shot(0).vy, -3.1);
    EXPECT_DOUBLE_EQ(Shot(0).y, 500.0 - 3.1);
    EXPECT_EQ(Shot(0).timer, 1);
    EXPECT_EQ(Shot(0).spin, 1000);
}

// The enemy is out of reach at the first update, and coming closer afterwards does not make it a
// target. With the 5.0 start and 0.98 brake of the aimed case, speed is about 0.51 after 113
// updates and just under 0.50 after 114, where the orb turns to the player.
TEST_F(PlayerShotTest, OrbWithoutTargetComesToRestIn114thUpdateThenHeadsForPlayer) {
    PlaceEnemy(5, 500.0, -300.0);  // exactly 1000 away: never aimed at
    SpawnPlayerShot(500.0, 700.0, 1, 0.0, 0.0);
    PlayerShot& s = Shot(0);
    for (int n = 1; n <= 113; ++n) {
        Pass(s);
        ASSERT_EQ(s.work[0], 0) << "update " << n;
        // Exactly 0 also tells the untargeted climb from aiming straight up, since -5.0 *
        // cos(pi/2) in doubles leaves about -3e-16.
        ASSERT_EQ(s.vx, 0.0);
        ASSERT_LT(s.vy, 0.0);
    }
    EXPECT_EQ(Shot(0).spin, 113 * 5000);
    pools->player.x = 300.0;
    pools->player.y = 650.0;
    const double restX = s.x;
    const double restY = s.y;
    Pass(s);
    EXPECT_EQ(s.work[0], 1);
    EXPECT_EQ(s.work[1], 0);
    // The angle runs from target to shot, hence the minus signs that point the velocity back at
    // the player. Coming to rest, aiming and moving share one update, so x already includes the
    // new vx.
    const double t = std::atan2(restY - 650.0, restX - 300.0);
    EXPECT_DOUBLE_EQ(s.vx, -5.0 * std::cos(t));
    EXPECT_DOUBLE_EQ(s.vy, -5.0 * std::sin(t));
    EXPECT_DOUBLE_EQ(s.x, restX + s.vx);
    // It never brakes or turns again, wherever the player goes.
    pools->player.x = 700.0;
    const double vx = s.vx;
    const double vy = s.vy;
    Pass(s);
    EXPECT_EQ(s.vx, vx);
    EXPECT_EQ(s.vy, vy);
}

TEST_F(PlayerShotTest, OrbAimsAtNearestEnemyLowestSlotOnTie) {
    struct Case {
        const char* name;
        double ex, ey;  // enemy in slot 1
        double fx, fy;  // enemy in slot 2
        double tx, ty;  // expected target
    };
    // Distance is |dx| + |dy| from (500, 700). First case: both enemies are 200 away. Second: slot
    // 1 is 400 away, slot 2 only 100. Third: slot 1 is 999.5 away and slot 2 exactly 1000, which
    // is out of reach.
    const Case cases[] = {
        {"tie goes to the lower slot", 600.0, 600.0, 400.0, 600.0, 600.0, 600.0},
        {"nearer wins", 700.0, 500.0, 450.0, 650.0, 450.0, 650.0},
        {"just under 1000 by |dx| + |dy|", 900.0, 100.5, 500.0, -300.0, 900.0, 100.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pools->enemies[0].x = 500.0;  // inactive, and nearest of all
        pools->enemies[0].y = 690.0;
        PlaceEnemy(1, c.ex, c.ey);
        PlaceEnemy(2, c.fx, c.fy);
        SpawnPlayerShot(500.0, 700.0, 1, 0.0, 0.0);
        Pass(Shot(0));
        const double t = std::atan2(700.0 - c.ty, 500.0 - c.tx);
        // The first update aims at speed 5 and brakes in the same step, so 0.98 is already in the
        // expected velocity.
        EXPECT_NEAR(Shot(0).vx, -5.0 * std::cos(t) * 0.98, 1e-12);
        EXPECT_NEAR(Shot(0).vy, -5.0 * std::sin(t) * 0.98, 1e-12);
    }
}

TEST_F(PlayerShotTest, TurnerTurnsSixDegreesTowardFirstLiveEnemy) {
    PlaceEnemy(7, 700.0, 300.0);
    PlaceEnemy(3, 300.0, 300.0);  // lower slot: it is the target
    SpawnPlayerShot(500.0, 300.0, 6, 0.0, 0.0);
    Pass(Shot(0));
    // One step of pi/30 from straight down gives about (-0.63, 5.97). Both enemies are 200 away,
    // so only slot order can decide; turning towards slot 7 would make vx positive.
    EXPECT_DOUBLE_EQ(Shot(0).vx, -6.0 * std::sin(kPi / 30));
    EXPECT_DOUBLE_EQ(Shot(0).vy, 6.0 * std::cos(kPi / 30));
}

TEST_F(PlayerShotTest, TurnerWithoutEnemyKeepsItsCourseAndLeavesAtTheBottom) {
    SpawnPlayerShot(500.0, 300.0, 6, 0.0, 0.0);
    PlayerShot& s = Shot(0);
    while (s.active == 1 && s.timer < 200) {
        Pass(s);
        ASSERT_EQ(s.vx, 0.0);
        ASSERT_EQ(s.vy, 6.0);
    }
    // Gone in the pass after it first stood below 800.
    EXPECT_EQ(s.timer, 85);
    // After 84 passes y is 804. The 85th pass clears active and still moves the shot once more, to
    // 810.
    EXPECT_EQ(s.y, 300.0 + 6 * 85);
}

TEST_F(PlayerShotTest, GrowingBallIsRemovedByItsGrowthRate) {
    struct Case {
        double angle;
        int removedAt;
        std::int32_t peak;
    };
    // Width starts at 32 and the peaks fit a growth of 1, 3 or 5 in each of 31 updates: 32 + 31 *
    // 3 = 125. The ends fit a loss of 2 per update from timer 90 on: 63 needs 32 such steps,
    // timers 90 to 121.
    const Case cases[] = {{1.0, 121, 63}, {2.0, 152, 125}, {3.0, 183, 187}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Shot(0).active = 0;
        SpawnPlayerShot(500.0, 700.0, 3, c.angle, 0.0);
        for (int n = 0; n < 31; ++n) {
            Pass(Shot(0));
        }
        EXPECT_EQ(Shot(0).drawW, c.peak);
        EXPECT_EQ(Shot(0).hitH, c.peak - 24);
        EXPECT_EQ(TimerAtRemoval(Shot(0), true), c.removedAt);
        EXPECT_LE(Shot(0).drawW, 0);
    }
}

TEST_F(PlayerShotTest, BurstStaysPutAndFadesOutWhile48Wide) {
    SpawnPlayerShot(500.0, 400.0, 9, 0.0, 0.0);
    PlayerShot& s = Shot(0);
    // The end fits alpha losing 3 in each of the 85 updates from timer 90 to 174, as 255 / 3 = 85.
    // The hit box goes on shrinking to -69 meanwhile, so it is alpha and not size that ends a
    // burst.
    EXPECT_EQ(TimerAtRemoval(s, true), 174);
    EXPECT_EQ(s.alpha, 0);
    EXPECT_EQ(s.drawW, 48);
    EXPECT_EQ(s.drawH, 48);
    EXPECT_EQ(s.hitW, 8 + 3 * 31 - 2 * 85);
    EXPECT_EQ(s.x, 500.0);
    EXPECT_EQ(s.y, 400.0);
}

TEST_F(PlayerShotTest, StarBrakesClimbsFromTimer60AndEndsAt120) {
    SpawnPlayerShot(500.0, 700.0, 7, 0.0, 4.0);
    PlayerShot& s = Shot(0);
    for (int n = 0; n < 60; ++n) {
        s.Update(pools->enemyTable, pools->player);
    }
    EXPECT_NEAR(s.vx, 4.0 * std::pow(0.98, 60), 1e-9);
    EXPECT_EQ(s.ay, 0.0);
    // The 61st update is the one that sees timer 60: it sets the upward pull and marks work[0],
    // and braking is over from then on.
    s.Update(pools->enemyTable, pools->player);
    EXPECT_EQ(s.ay, -0.5);
    EXPECT_EQ(s.work[0], 1);
    const double vx = s.vx;
    s.Update(pools->enemyTable, pools->player);
    EXPECT_EQ(s.vx, vx);  // no more braking
    // The star climbs off the top before then in play; its own rule ends it.
    EXPECT_EQ(TimerAtRemoval(s, false), 120);
}

TEST_F(PlayerShotTest, BlastRunsThroughSixteenCellsAndEndsAt30) {
    SpawnPlayerShot(500.0, 400.0, 10, 2.0, 0.0);
    PlayerShot& s = Shot(0);
    struct Cell {
        std::int32_t srcX, srcY;
    };
    // Cells are 96 square, four to a row from x 512, and each lasts two updates. The spawn already
    // shows cell 0, so the first update moves on to cell 1: timer 6 gives 6 / 2 + 1 = 4, the start
    // of the second row at (512, 96).
    const Cell expected[] = {{608, 0}, {608, 0}, {704, 0}, {704, 0}, {800, 0}, {800, 0},
                             {512, 96}, {512, 96}, {608, 96}};
    for (const Cell& c : expected) {
        Pass(s);
        EXPECT_EQ(s.srcX, c.srcX) << "timer " << s.timer - 1;
        EXPECT_EQ(s.srcY, c.srcY) << "timer " << s.timer - 1;
    }
    EXPECT_EQ(TimerAtRemoval(s, true), 30);
    // At timer 30 the same sum gives cell 16, one past the last, so the row reads 4 * 96 = 384 in
    // the update that ends the shot.
    EXPECT_EQ(s.srcY, 384);
}

TEST_F(PlayerShotTest, PillarLeavesTwoAfterimagesWhereItStarted) {
    SpawnPlayerShot(540.0, 560.0, 10, 1.0, 0.0);
    PlayerShot& s = Shot(0);
    auto afterimages = [&] {
        int n = 0;
        for (const Actor& a : pools->actors) {
            // Actors are not updated in this test, so a spawned one stays active and a change in
            // the count marks the tick that made it.
            n += a.active;
        }
        return n;
    };
    std::vector<int> spawnTimers;
    while (s.active == 1 && s.timer < 500) {
        const int before = afterimages();
        const int t = s.timer;
        Pass(s);
        if (afterimages() != before) {
            spawnTimers.push_back(t);
        }
    }
    EXPECT_EQ(spawnTimers, (std::vector<int>{10, 20}));
    for (int i = 0; i < 2; ++i) {
        const Actor& a = pools->actors[i];
        EXPECT_EQ(a.kind, 10);
        EXPECT_EQ(a.variant, 2);
        EXPECT_EQ(a.parent, 0);
    }
    EXPECT_LT(s.y, -512.0);  // it rises until the wide box lets it go
}

TEST_F(PlayerShotTest, BouncerReversesAtTheSidesEveryFrameItStaysThere) {
    SpawnPlayerShot(290.0, 400.0, 5, kPi, 1.0);
    PlayerShot& s = Shot(0);
    EXPECT_DOUBLE_EQ(s.vx, -1.0);
    // Position alone decides the turn, not direction: the first pass turns at 290 and moves to
    // 291, and the second turns again there although the shot is already heading inwards.
    const double expectedVx[] = {1.0, -1.0, 1.0};
    const std::int32_t expectedSpin[] = {9830, -9830, 9830};
    for (int n = 0; n < 3; ++n) {
        Pass(s);
        EXPECT_DOUBLE_EQ(s.vx, expectedVx[n]);
        EXPECT_EQ(s.spin, expectedSpin[n]);
    }
    Shot(1).active = 0;
    SpawnPlayerShot(780.0, 400.0, 5, 0.0, 3.0);
    Pass(Shot(1));
    EXPECT_DOUBLE_EQ(Shot(1).vx, -3.0);
    EXPECT_DOUBLE_EQ(Shot(1).x, 777.0);
    EXPECT_EQ(Shot(1).spin, -9830);
    // Between the sides it keeps its course; fired with both 0 it never turns.
    Pass(Shot(1));
    EXPECT_DOUBLE_EQ(Shot(1).vx, -3.0);
    SpawnPlayerShot(300.0, 400.0, 5, 0.0, 0.0);
    Pass(Shot(2));
    EXPECT_EQ(Shot(2).vx, 0.0);
    EXPECT_EQ(Shot(2).spin, 0);
}

struct BoundsCase {
    std::int32_t kind;
    double x, y;
    bool staysIn;
};

TEST_F(PlayerShotTest, BoundsKeepTheirEdges) {
    // Kind 2 lives in x 200 to 800 and y 0 to 800, kind 10 in x 0 to 800 and y -512 to 900, edges
    // included. Kind 9 at y 850 shows that it does not share the wide box.
    const BoundsCase cases[] = {
        {2, 200.0, 400.0, true},    {2, 199.99, 400.0, false}, {2, 800.0, 400.0, true},
        {2, 800.01, 400.0, false},  {2, 500.0, 0.0, true},     {2, 500.0, -0.01, false},
        {2, 500.0, 800.0, true},    {2, 500.0, 800.01, false}, {10, 0.0, 400.0, true},
        {10, -0.01, 400.0, false},  {10, 150.0, 400.0, true},  {10, 800.0, 400.0, true},
        {10, 800.01, 400.0, false}, {10, 500.0, -512.0, true}, {10, 500.0, -512.01, false},
        {10, 500.0, 900.0, true},   {10, 500.0, 900.01, false}, {9, 500.0, 850.0, false},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.x << ", " << c.y);
        PlayerShot& s = Shot(0);
        s.active = 1;
        s.kind = c.kind;
        s.x = c.x;
        s.y = c.y;
        s.CheckBounds();
        EXPECT_EQ(s.active, c.staysIn ? 1 : 0);
    }
}

TEST_F(PlayerShotTest, HitSpendsPierceByStrength) {
    SpawnPlayerShot(500.0, 400.0, 3, 1.0, 0.0);
    Shot(0).Hit(1);
    EXPECT_EQ(Shot(0).pierce, 29);
    EXPECT_EQ(Shot(0).active, 1);
    // Kind 3 starts with 30. The strength is subtracted and the shot goes when nothing is left: 30
    // - 1 - 29 = 0.
    Shot(0).Hit(29);
    EXPECT_EQ(Shot(0).pierce, 0);
    EXPECT_EQ(Shot(0).active, 0);
    EXPECT_EQ(ActiveShots(), 0);
}

TEST_F(PlayerShotTest, SeedHitLeavesABurstWhereItHit) {
    SpawnPlayerShot(450.0, 350.0, 8, 0.0, 0.0);
    // One pass first, so that the hit position differs from the spawn position and the burst can
    // be seen to use the current one.
    Pass(Shot(0));
    const double x = Shot(0).x;
    const double y = Shot(0).y;
    Shot(0).Hit(1);
    EXPECT_EQ(Shot(0).active, 0);
    // The burst lands in slot 1, so it is spawned while the seed still holds slot 0.
    ASSERT_EQ(Shot(1).active, 1);
    EXPECT_EQ(Shot(1).kind, 9);
    EXPECT_EQ(Shot(1).x, x);
    EXPECT_EQ(Shot(1).y, y);
    EXPECT_EQ(Shot(1).vx, 0.0);
    EXPECT_EQ(Shot(1).vy, 0.0);
}

TEST_F(PlayerShotTest, SeedHitWithFullPoolLeavesNoBurstButStillEnds) {
    for (int i = 0; i < kPlayerShotPoolSize; ++i) {
        SpawnPlayerShot(450.0, 350.0, 8, 0.0, 0.0);
    }
    // The seed's own slot is not yet free when the burst asks for one, so the burst is dropped and
    // the count falls by exactly one.
    Shot(40).Hit(1);
    EXPECT_EQ(Shot(40).active, 0);
    EXPECT_EQ(ActiveShots(), kPlayerShotPoolSize - 1);
    for (const PlayerShot& s : pools->shots) {
        EXPECT_EQ(s.kind, 8);
    }
}

TEST_F(PlayerShotTest, UnknownKindDoesNotMove) {
    PlayerShot& s = Shot(0);
    s.active = 1;
    s.kind = 12;
    s.x = 400.0;
    s.y = 300.0;
    s.vy = 3.0;
    s.timer = 5;
    Pass(s);
    EXPECT_EQ(s.y, 300.0);
    EXPECT_EQ(s.timer, 5);
}

}  // namespace
