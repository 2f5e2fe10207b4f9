/*
 * Fires enemy bullets into a fresh set of pools and checks their starting values, motion, bursts,
 * trails, shrinking and removal. FireEnemyBullet fills the first free slot, Update moves one
 * bullet and may fire others into the same pool, and CheckBounds and Erase free the slot. The
 * tests call these one by one on chosen slots, so a bullet moves only when a test updates it.
 * Where a bullet draws random numbers, the test seeds rand(), notes the sequence, seeds it again
 * and compares the results with the noted draws.
 */
#include "stage/enemy_bullet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "enemy_pools.h"
#include "platform/record/record.h"

namespace {

constexpr double kPi = 3.141592653589793;
// Angles give x by cosine and y by sine, and y grows downwards, so this one points straight down.
constexpr double kHalfPi = 1.5707963267948966;

class EnemyBulletTest : public ::testing::Test {
protected:
    void SetUp() override {
        Record::Reset();
        // FireEnemyBullet takes no pool argument, yet its bullets appear in this object's arrays;
        // a new object gives each test empty slots.
        pools = std::make_unique<EnemyPools>();
        pools->player.x = 540.0;
        pools->player.y = 500.0;
    }

    EnemyBullet& bullet(int i) { return pools->bullets[i]; }
    const Player& player() { return pools->player; }

    int LiveBullets() {
        int n = 0;
        for (const EnemyBullet& b : pools->bullets) {
            n += b.active != 0 ? 1 : 0;
        }
        return n;
    }

    std::unique_ptr<EnemyPools> pools;
};

// The arguments of one shot, then the fields expected from it. The draw, hit and source sizes are
// square, so one number serves for width and height.
struct InitCase {
    const char* name;
    std::int32_t kind;
    double angle;
    double angle2;
    double speed;
    std::int32_t variant;
    double vx, vy, ax;
    std::int32_t draw, hit, srcX, srcY, srcSize;
    double damage;
};

TEST_F(EnemyBulletTest, InitialisersSetVelocitySizesSourceAndDamage) {
    // The player sits at (540, 500); every bullet is fired from (540, 100).
    const InitCase cases[] = {
        {"kind 1 straight down at 2 + 4", 1, kHalfPi, kHalfPi, 4.0, 0, 0.0, 6.0, 0.0, 32, 8, 0, 0, 32, 20.0},
        {"kind 1 without speed flies at 2", 1, 0.0, kHalfPi, 0.0, 0, 2.0, 0.0, 0.0, 32, 8, 0, 0, 32, 20.0},
        {"kind 1 variant 1 uses the second term only", 1, 0.0, kHalfPi, 2.0, 1, 0.0, 2.0, 0.0, 32, 8, 0, 0, 32, 20.0},
        {"kind 1 variant 2 is large", 1, kHalfPi, kHalfPi, 8.0, 2, 0.0, 10.0, 0.0, 128, 64, 0, 0, 32, 20.0},
        {"kind 2 at 1 pixel per frame", 2, kHalfPi, kHalfPi, 0.0, 0, 0.0, 1.0, 0.0, 32, 8, 416, 0, 32, 35.0},
        {"kind 3 ignores angles and speed", 3, 1.0, 2.0, 9.0, 0, 0.0, 1.0, 0.0, 64, 32, 64, 0, 64, 50.0},
        {"kind 4 curves right", 4, 1.0, 2.0, 9.0, 0, 0.0, 4.0, 0.05, 64, 32, 0, 64, 64, 35.0},
        {"kind 4 variant -1 curves left", 4, 1.0, 2.0, 9.0, -1, 0.0, 4.0, -0.05, 64, 32, 0, 64, 64, 35.0},
        {"kind 5 aims at the player", 5, 1.0, 2.0, 9.0, 0, 0.0, 5.0, 0.0, 24, 8, 0, 0, 32, 20.0},
        {"kind 5 variant 2 is large", 5, 0.0, 0.0, 0.0, 2, 0.0, 5.0, 0.0, 96, 32, 0, 0, 32, 20.0},
    };
    for (const InitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Freeing slot 0 makes every case land in it again.
        bullet(0).active = 0;
        // Leftovers in spin and timer show that firing resets a reused slot.
        bullet(0).spin = 777;
        bullet(0).timer = 55;
        FireEnemyBullet(540.0, 100.0, c.kind, c.angle, c.angle2, c.speed, c.variant, &player());
        const EnemyBullet& b = bullet(0);
        EXPECT_EQ(b.active, 1);
        EXPECT_EQ(b.kind, c.kind);
        EXPECT_EQ(b.variant, c.variant);
        EXPECT_DOUBLE_EQ(b.x, 540.0);
        EXPECT_DOUBLE_EQ(b.y, 100.0);
        // The cosine of kHalfPi is not exactly 0 in floating point, so the velocities are compared
        // with a tolerance.
        EXPECT_NEAR(b.vx, c.vx, 1e-12);
        EXPECT_NEAR(b.vy, c.vy, 1e-12);
        EXPECT_DOUBLE_EQ(b.ax, c.ax);
        EXPECT_DOUBLE_EQ(b.ay, 0.0);
        EXPECT_EQ(b.drawW, c.draw);
        EXPECT_EQ(b.drawH, c.draw);
        EXPECT_EQ(b.hitW, c.hit);
        EXPECT_EQ(b.hitH, c.hit);
        EXPECT_EQ(b.srcX, c.srcX);
        EXPECT_EQ(b.srcY, c.srcY);
        EXPECT_EQ(b.srcW, c.srcSize);
        EXPECT_EQ(b.srcH, c.srcSize);
        EXPECT_DOUBLE_EQ(b.damage, c.damage);
        EXPECT_EQ(b.timer, 0);
        EXPECT_EQ(b.spin, 0);
        EXPECT_EQ(b.alpha, 255);
    }
}

// The offset to the player is (-300, 400), a distance of 500, which at speed 5 gives a velocity of
// (-3, 4).
TEST_F(EnemyBulletTest, AimedBulletFliesAtFivePixelsTowardWherePlayerWas) {
    pools->player.x = 300.0;
    pools->player.y = 400.0;
    FireEnemyBullet(600.0, 0.0, 5, 0.0, 0.0, 0.0, 0, &player());
    EXPECT_DOUBLE_EQ(bullet(0).vx, 5.0 * -300.0 / 500.0);
    EXPECT_DOUBLE_EQ(bullet(0).vy, 5.0 * 400.0 / 500.0);
}

// With no direction to the player the bullet simply falls at 5 pixels.
TEST_F(EnemyBulletTest, AimedBulletFiredFromPlayersCentreFallsStraightDown) {
    FireEnemyBullet(540.0, 500.0, 5, 0.0, 0.0, 0.0, 0, &player());
    EXPECT_DOUBLE_EQ(bullet(0).vx, 0.0);
    EXPECT_DOUBLE_EQ(bullet(0).vy, 5.0);
    for (int i = 0; i < 30; ++i) {
        bullet(0).Update(player());
    }
    // Dividing by a distance of 0 would have made the position not a number.
    EXPECT_TRUE(std::isfinite(bullet(0).x));
    // 500 + 30 * 5 = 650: Update carries the bullet past the edge at 600, and it is CheckBounds
    // that frees the slot.
    EXPECT_DOUBLE_EQ(bullet(0).y, 650.0);
    bullet(0).CheckBounds();
    EXPECT_EQ(bullet(0).active, 0);
}

TEST_F(EnemyBulletTest, SpawnerTakesFirstFreeSlotAndDropsUnknownKindsAndFullPools) {
    FireEnemyBullet(500.0, 100.0, 1, 0.0, 0.0, 0.0, 0, &player());
    FireEnemyBullet(500.0, 100.0, 1, 0.0, 0.0, 0.0, 0, &player());
    // Slots 0 and 1 are taken; freeing the lower one shows that the next shot reuses it rather
    // than slot 2.
    bullet(0).active = 0;
    // Kind 2 does not aim, so it can be fired without a player.
    FireEnemyBullet(510.0, 100.0, 2, 0.0, 0.0, 0.0, 0, nullptr);
    EXPECT_EQ(bullet(0).kind, 2);
    EXPECT_DOUBLE_EQ(bullet(0).x, 510.0);

    FireEnemyBullet(500.0, 100.0, 0, 0.0, 0.0, 0.0, 0, &player());
    FireEnemyBullet(500.0, 100.0, 6, 0.0, 0.0, 0.0, 0, &player());
    EXPECT_EQ(bullet(2).active, 0);
    EXPECT_EQ(LiveBullets(), 2);

    for (int i = 2; i < kEnemyBulletPoolSize; ++i) {
        FireEnemyBullet(500.0, 100.0, 1, 0.0, 0.0, 0.0, 0, &player());
    }
    EXPECT_EQ(LiveBullets(), 301);
    // Marks the last slot, so that a shot overwriting it when the pool is full would be noticed.
    bullet(300).x = 123.0;
    FireEnemyBullet(777.0, 100.0, 1, 0.0, 0.0, 0.0, 0, &player());
    EXPECT_DOUBLE_EQ(bullet(300).x, 123.0);

    // A burst into a full pool loses all its bullets but still ends.
    bullet(5).InitKind3(500.0, 100.0, 2);
    bullet(5).Update(player());
    // The bomb keeps its slot until its shots are fired. Had it been freed earlier, the first shot
    // would have moved in and 301 bullets would still be live.
    EXPECT_EQ(bullet(5).active, 0);
    EXPECT_EQ(LiveBullets(), 300);
}

TEST_F(EnemyBulletTest, PlainBulletMovesAndSpins) {
    FireEnemyBullet(500.0, 100.0, 1, kHalfPi, kHalfPi, 4.0, 0, &player());
    bullet(0).Update(player());
    bullet(0).Update(player());
    // 2 + 4 = 6 pixels per update, so two updates take y from 100 to 112; spin grows by 1000 each
    // time.
    EXPECT_NEAR(bullet(0).y, 112.0, 1e-9);
    EXPECT_EQ(bullet(0).spin, 2000);
    EXPECT_EQ(bullet(0).timer, 2);
}

TEST_F(EnemyBulletTest, SlowBombFallsFor120FramesAndBurstsOn121stUpdateWith22Draws) {
    FireEnemyBullet(500.0, 100.0, 3, 0.0, 0.0, 0.0, 0, &player());
    for (int i = 0; i < 120; ++i) {
        bullet(0).Update(player());
    }
    ASSERT_EQ(bullet(0).active, 1);
    EXPECT_DOUBLE_EQ(bullet(0).y, 220.0);
    EXPECT_EQ(LiveBullets(), 1);

    // Notes the 22 numbers the burst will use and the one after them; the same seed below replays
    // the sequence.
    std::srand(4242);
    std::vector<int> draws;
    for (int i = 0; i < 23; ++i) {
        draws.push_back(std::rand());
    }
    std::srand(4242);
    bullet(0).Update(player());
    // The next number is the 23rd only if the burst took two for each of its 11 shots, no more and
    // no fewer.
    EXPECT_EQ(std::rand(), draws[22]) << "the burst draws exactly 22 numbers";

    EXPECT_EQ(bullet(0).active, 0);
    EXPECT_DOUBLE_EQ(bullet(0).y, 221.0) << "the motion step follows the burst";
    ASSERT_EQ(LiveBullets(), 11);
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        // Each shot draws its angle first and its speed second, so shot i uses draws 2i and 2i +
        // 1. The speed is 3 to 8: a remainder of 5 gives 8.
        const int r = draws[2 * i] % 360;
        const int w = draws[2 * i + 1] % 6 + 3;
        const double a2 = r * 57.29577951308232;
        // The bomb still held slot 0 while bursting, so its shots fill slots 1 to 11.
        const EnemyBullet& b = bullet(1 + i);
        EXPECT_EQ(b.kind, 1);
        EXPECT_DOUBLE_EQ(b.x, 500.0);
        // The shots start at 220, where the bomb stood before its last motion step.
        EXPECT_DOUBLE_EQ(b.y, 220.0);
        // The constant 2 is kind 1's first term at angle 0, which pushes the whole burst to the
        // right.
        EXPECT_DOUBLE_EQ(b.vx, 2.0 + w * std::cos(a2));
        EXPECT_DOUBLE_EQ(b.vy, w * std::sin(a2));
    }
}

// Variant 2 skips the 120-frame fall; the full-pool test uses it for an immediate burst.
TEST_F(EnemyBulletTest, SlowBombOfVariant2BurstsOnItsFirstUpdate) {
    FireEnemyBullet(500.0, 100.0, 3, 0.0, 0.0, 0.0, 2, &player());
    bullet(0).Update(player());
    EXPECT_EQ(bullet(0).active, 0);
    EXPECT_EQ(LiveBullets(), 11);
}

TEST_F(EnemyBulletTest, CurvingBulletLeavesTrailOnEvenTimersDriftingBackwards) {
    FireEnemyBullet(500.0, 100.0, 4, 0.0, 0.0, 0.0, 0, &player());
    std::srand(99);
    std::vector<int> draws;
    for (int i = 0; i < 7; ++i) {
        draws.push_back(std::rand());
    }
    std::srand(99);
    std::vector<int> trailsAfter;
    for (int update = 1; update <= 6; ++update) {
        // The trail is placed and aimed from the values before the bullet moves and curves, so
        // they are read ahead of Update.
        const double vx = bullet(0).vx;
        const double vy = bullet(0).vy;
        const double x = bullet(0).x;
        const double y = bullet(0).y;
        bullet(0).Update(player());
        trailsAfter.push_back(LiveBullets() - 1);
        // The timer is 0 at the first update, so updates 1, 3 and 5 see the even timers 0, 2 and 4
        // and fill slots 1, 2 and 3.
        if (update % 2 == 1) {
            const int n = update / 2;
            const EnemyBullet& t = bullet(1 + n);
            // The reverse of the bullet's direction: for a velocity of (0, 4), atan2 gives 0 and
            // dir is minus a quarter turn, straight up.
            const double dir = -std::atan2(vx, vy) - kHalfPi;
            EXPECT_EQ(t.kind, 1);
            EXPECT_EQ(t.variant, 1);
            // The offset lies between -32 and 31 on each axis, x drawn before y.
            EXPECT_DOUBLE_EQ(t.x, x + (draws[2 * n] % 64 - 32));
            EXPECT_DOUBLE_EQ(t.y, y + (draws[2 * n + 1] % 64 - 32));
            EXPECT_DOUBLE_EQ(t.vx, 2.0 * std::cos(dir));
            EXPECT_DOUBLE_EQ(t.vy, 2.0 * std::sin(dir));
            EXPECT_LT(t.vy, 0.0) << "the trail drifts against the bullet's motion";
        }
    }
    EXPECT_EQ(trailsAfter, (std::vector<int>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(std::rand(), draws[6]) << "two draws per trail bullet";
    EXPECT_DOUBLE_EQ(bullet(0).vy, 4.0);
    // Six updates add 0.05 each to a vx that started at 0.
    EXPECT_NEAR(bullet(0).vx, 0.3, 1e-12);
}

// From update 60 on, sizes lose a pixel every 5 updates. The hit box goes from 8 to 7 at 60 and
// reaches 0 at 95; the picture goes from 32 to 31 at 60 and reaches 0 at 215, when the bullet is
// freed. In between it is drawn but has no hit box.
TEST_F(EnemyBulletTest, ShrinkingBulletLosesHitBoxAt95AndIsGoneAfter215) {
    FireEnemyBullet(500.0, 100.0, 2, kHalfPi, kHalfPi, 0.0, 0, nullptr);
    EnemyBullet& b = bullet(0);
    for (int update = 1; update <= 215; ++update) {
        b.Update(player());
        if (update == 59) {
            EXPECT_EQ(b.drawW, 32);
            EXPECT_EQ(b.hitW, 8);
        }
        if (update == 60) {
            EXPECT_EQ(b.drawW, 31);
            EXPECT_EQ(b.drawH, 31);
            EXPECT_EQ(b.hitW, 7);
            EXPECT_EQ(b.hitH, 7);
        }
        if (update == 94) {
            EXPECT_EQ(b.hitW, 1);
        }
        if (update == 95) {
            EXPECT_EQ(b.hitW, 0);
            EXPECT_EQ(b.hitH, 0);
        }
        if (update == 214) {
            EXPECT_EQ(b.active, 1);
            EXPECT_EQ(b.drawW, 1);
        }
    }
    EXPECT_EQ(b.active, 0);
    EXPECT_EQ(b.drawW, 0);
    // The hit size stays at 0 through the later shrink steps instead of going negative.
    EXPECT_EQ(b.hitW, 0);
    EXPECT_NEAR(b.y, 315.0, 1e-9);
    EXPECT_EQ(b.spin, 215000);
}

TEST_F(EnemyBulletTest, BoundsKeepTheEdgesAndDropWhatIsBeyondOrNotANumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y;
        bool stays;
    };
    // The field is 200 to 800 by 0 to 600, edges included. Comparisons with NaN are false, so the
    // check has to treat a coordinate that is not provably inside as outside.
    const Case cases[] = {
        {200.0, 300.0, true},  {800.0, 300.0, true},   {500.0, 0.0, true},
        {500.0, 600.0, true},  {199.99, 300.0, false}, {800.01, 300.0, false},
        {500.0, -0.01, false}, {500.0, 600.01, false}, {nan, 300.0, false},
        {500.0, nan, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        bullet(0).active = 1;
        bullet(0).x = c.x;
        bullet(0).y = c.y;
        bullet(0).CheckBounds();
        EXPECT_EQ(bullet(0).active, c.stays ? 1 : 0);
    }
}

TEST_F(EnemyBulletTest, EraseLeavesOneSparkAtTheBullet) {
    FireEnemyBullet(400.0, 200.0, 1, 0.0, 0.0, 0.0, 0, &player());
    // The two bullets stand at different places, so the spark's position tells which one left it.
    FireEnemyBullet(410.0, 220.0, 1, 0.0, 0.0, 0.0, 0, &player());
    bullet(1).Erase();
    EXPECT_EQ(bullet(1).active, 0);
    EXPECT_EQ(bullet(0).active, 1);
    int sparks = 0;
    for (const Actor& a : pools->actors) {
        if (a.active != 0) {
            ++sparks;
            EXPECT_EQ(a.kind, kActorSpark);
            EXPECT_DOUBLE_EQ(a.x, 410.0);
            EXPECT_DOUBLE_EQ(a.y, 220.0);
        }
    }
    EXPECT_EQ(sparks, 1);
}

}  // namespace
