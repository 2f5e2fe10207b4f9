// The enemy record: spawner, common initialisation, the motion steps, the
// removal check and the death by damage.
#include <cmath>
#include <cstdint>
#include <limits>

#include "enemy_pools.h"

namespace {

// Follows an enemy record from taking a pool slot through reset, movement and removal to death by
// damage. Most tests spawn an enemy or fill a slot by hand, call one method and read the effects
// from actors, items, sound flags and status. The step and box checks use an Enemy outside the
// pools, since they look only at its own fields. Several checks name fixed slots and so depend on
// the lowest free slot being taken first. SetUp gives fresh pools and cleared sound flags, and
// loops call it again where one case would disturb the next.
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Unlike TakeActors this leaves the actors active, so a later count includes those from earlier
// hits.
int CountActive(const Actor* actors, int n, std::int32_t kind) {
    int count = 0;
    for (int i = 0; i < n; ++i) {
        count += (actors[i].active != 0 && actors[i].kind == kind) ? 1 : 0;
    }
    return count;
}

}  // namespace

TEST_F(EnemyTest, SpawnTakesTheLowestFreeSlotsInOrder) {
    SpawnEnemy(400.0, -100.0, 3, 0, 0);
    SpawnEnemy(600.0, -100.0, 3, -1, 0);
    EXPECT_EQ(pools->enemies[0].x, 400.0);
    EXPECT_EQ(pools->enemies[1].x, 600.0);
    EXPECT_EQ(pools->enemies[1].spawnArg, -1);
    // Clearing active is enough to free a slot. The next spawn returns to slot 0, and slot 2 stays
    // empty.
    pools->enemies[0].active = 0;
    SpawnEnemy(500.0, -100.0, 1, 0, 7);
    EXPECT_EQ(pools->enemies[0].kind, 1);
    // The parent number is stored as given, although slot 7 holds no enemy here.
    EXPECT_EQ(pools->enemies[0].parent, 7);
    EXPECT_EQ(pools->enemies[2].active, 0);
}

TEST_F(EnemyTest, SpawnDropsUnknownKindsAndRequestsIntoAFullPool) {
    // 0 and 16 lie directly outside the range 1 to 15.
    for (std::int32_t kind : {0, 16, 100, 106, -1}) {
        SpawnEnemy(500.0, 100.0, kind, 0, 0);
    }
    for (const Enemy& e : pools->enemies) {
        ASSERT_EQ(e.active, 0);
    }
    for (int i = 0; i < kEnemyPoolSize; ++i) {
        SpawnEnemy(500.0, 100.0, 13, 0, 0);
    }
    for (const Enemy& e : pools->enemies) {
        ASSERT_EQ(e.active, 1);
    }
    // No spawn here uses an x of 1, so a refused request that still wrote to slot 100 would show.
    pools->enemies[100].x = 1.0;
    SpawnEnemy(300.0, 100.0, 1, 0, 0);
    for (const Enemy& e : pools->enemies) {
        ASSERT_EQ(e.kind, 13);
    }
    EXPECT_EQ(pools->enemies[100].x, 1.0);
}

// A reused slot: the working words start at 0, fireTimer and strength stay.
TEST_F(EnemyTest, CommonInitialisationClearsTheWorkingWordsAndKeepsFireTimer) {
    // The slot is inactive, so the spawn takes it and these values act as leftovers from an
    // earlier enemy. Being nonzero, they reveal a working word that is not cleared.
    Enemy& slot = pools->enemies[0];
    slot.work = 5;
    slot.childCount = 6;
    slot.spareWords2to4[1] = 7;
    slot.phase = 3;
    slot.phaseStart = 99;
    slot.phaseLength = 12;
    slot.spareWords8to17[9] = 8;
    slot.explosionSteps = 300;
    slot.spareWord19 = 9;
    slot.fireTimer = 37;
    slot.strength = 4;
    slot.scoreValue = 1234;
    slot.srcX = 192;
    slot.frame = 77;
    Enemy& e = Spawn(14, 540.0, -100.0, -1, 3);
    ASSERT_EQ(&e, &slot);
    EXPECT_EQ(e.work, 0);
    EXPECT_EQ(e.childCount, 0);
    EXPECT_EQ(e.spareWords2to4[1], 0);
    EXPECT_EQ(e.phase, 0);
    EXPECT_EQ(e.phaseStart, 0);
    EXPECT_EQ(e.phaseLength, 0);
    EXPECT_EQ(e.spareWords8to17[9], 0);
    EXPECT_EQ(e.explosionSteps, 0);
    EXPECT_EQ(e.spareWord19, 0);
    // Kind 7 times its first shot from this leftover, so clearing it here would change when that
    // kind fires.
    EXPECT_EQ(e.fireTimer, 37);
    EXPECT_EQ(e.strength, 4);
    EXPECT_EQ(e.scoreValue, 1000);
    EXPECT_EQ(e.hp, 200);
    EXPECT_EQ(e.drawW, 96);
    EXPECT_EQ(e.drawH, 96);
    EXPECT_EQ(e.hitW, 64);
    EXPECT_EQ(e.hitH, 64);
    EXPECT_EQ(e.vy, 1.0);
    EXPECT_EQ(e.frame, 0);
    EXPECT_EQ(e.srcX, 0);
    EXPECT_EQ(e.srcY, 0);
    EXPECT_EQ(e.srcW, 64);
    EXPECT_EQ(e.srcH, 64);
    EXPECT_EQ(e.heading, kHalfPi);
    EXPECT_EQ(e.spin, kHalfPi);
    EXPECT_EQ(e.alpha, 255);
    EXPECT_EQ(e.spawnArg, -1);
    EXPECT_EQ(e.parent, 3);
    EXPECT_EQ(e.slot, 0);
}

TEST_F(EnemyTest, KindsFiveAndSixStartUnturnedAndKind15KeepsItsSlotsScore) {
    // Kinds 5 and 6 take slots 0 and 1, so kind 15 lands in slot 2 and finds this score. The spawn
    // order below matters for that.
    pools->enemies[2].scoreValue = 4321;
    Enemy& five = Spawn(5, 500.0, -100.0);
    Enemy& six = Spawn(6, 500.0, -100.0);
    Enemy& fifteen = Spawn(15, 500.0, -100.0);
    EXPECT_EQ(five.spin, 0.0);
    EXPECT_EQ(six.spin, 0.0);
    EXPECT_EQ(fifteen.spin, kHalfPi);
    EXPECT_EQ(fifteen.scoreValue, 4321);
    EXPECT_EQ(fifteen.hp, 15);
}

TEST_F(EnemyTest, MirroredStepMirrorsOnlyThePosition) {
    struct Case {
        std::int32_t arg;
        double x;
    };
    // vx 1 + ax 0.5 = 1.5 before the position moves.
    const Case cases[] = {{0, 501.5}, {-1, 498.5}, {1, 500.0}, {7, 500.0}};
    for (const Case& c : cases) {
        Enemy e;
        e.x = 500.0;
        e.y = 100.0;
        e.vx = 1.0;
        e.vy = 2.0;
        e.ax = 0.5;
        e.ay = 0.25;
        e.spawnArg = c.arg;
        // Speeds are stepped before position, so vy becomes 2.25 and y 102.25. Argument −1
        // subtracts the 1.5 from x, giving 498.5, while vx itself stays at +1.5. With 1 or 7, x
        // does not move but y and the speeds still do.
        e.MirroredStep();
        EXPECT_DOUBLE_EQ(e.x, c.x) << c.arg;
        EXPECT_DOUBLE_EQ(e.vx, 1.5);
        EXPECT_DOUBLE_EQ(e.y, 102.25);
        EXPECT_EQ(e.frame, 1);
    }
}

TEST_F(EnemyTest, CheckAliveKeepsTheClosedBoxAndRemovesNaN) {
    struct Case {
        double x;
        double y;
        std::int32_t kind;
        std::int32_t hp;
        bool stays;
    };
    // The box runs from 200 to 900 in x and from −100 to 700 in y, edges included. NaN compares
    // false with any limit, so it is removed only if the check asks whether the enemy is inside,
    // not whether it is outside. Kind 103 is exempt from the box, even with NaN, but not from the
    // hp check; kind 104 has no such exemption.
    const Case cases[] = {
        {200.0, 300.0, 1, 3, true},     {900.0, 300.0, 1, 3, true},     {500.0, -100.0, 1, 3, true},
        {500.0, 700.0, 1, 3, true},     {199.9, 300.0, 1, 3, false},    {900.01, 300.0, 1, 3, false},
        {500.0, -100.01, 1, 3, false},  {500.0, 700.01, 1, 3, false},   {kNaN, 300.0, 1, 3, false},
        {500.0, kNaN, 1, 3, false},     {500.0, 300.0, 1, 0, false},    {500.0, 300.0, 1, 1, true},
        {500.0, 300.0, 1, -5, false},   {-5000.0, 9000.0, 103, 1, true}, {kNaN, kNaN, 103, 15, true},
        {500.0, 300.0, 103, 0, false},  {199.0, 300.0, 104, 500, false},
    };
    for (const Case& c : cases) {
        Enemy e;
        e.active = 1;
        e.kind = c.kind;
        e.x = c.x;
        e.y = c.y;
        e.hp = c.hp;
        e.CheckAlive();
        EXPECT_EQ(e.active, c.stays ? 1 : 0) << c.x << "," << c.y << " kind " << c.kind << " hp " << c.hp;
    }
}

TEST_F(EnemyTest, AHitThatLeavesOneHitPointDoesNotKill) {
    Enemy& e = Spawn(1, 500.0, 300.0);
    // Kind 1 starts with 3 hit points, so one is left. Its frame is still 0, an even number, which
    // is why four sparks appear. Sound 9 goes with the hit and sound 6 with a death.
    e.TakeDamage(2);
    EXPECT_EQ(e.hp, 1);
    EXPECT_EQ(e.active, 1);
    EXPECT_EQ(SoundRequest[9], 1);
    EXPECT_EQ(SoundRequest[6], 0);
    EXPECT_EQ(CountActive(pools->actors, kActorPoolSize, kActorTinySpark), 4);
    EXPECT_EQ(pools->status.score, 0);
}

TEST_F(EnemyTest, HitSparksComeOnlyOnEvenFramesButTheSoundOnEveryHit) {
    Enemy& e = Spawn(10, 500.0, 300.0);
    // The frame is set by hand to choose its parity: 3 gives no sparks, and 4 gives four.
    e.frame = 3;
    e.TakeDamage(1);
    EXPECT_EQ(CountActive(pools->actors, kActorPoolSize, kActorTinySpark), 0);
    EXPECT_EQ(SoundRequest[9], 1);
    e.frame = 4;
    e.TakeDamage(1);
    EXPECT_EQ(CountActive(pools->actors, kActorPoolSize, kActorTinySpark), 4);
}

TEST_F(EnemyTest, DeathDropsTheItemScoresAndExplodesInOrder) {
    pools->status.timeLeft = 100.0;
    pools->status.score = 5;
    Enemy& e = Spawn(3, 450.0, 320.0);
    e.TakeDamage(10);
    EXPECT_EQ(e.hp, 0);
    EXPECT_EQ(e.active, 0);
    // Kind 3 adds 100 to the 5 already there, and the death adds 1 to the time left.
    EXPECT_EQ(pools->status.score, 105);
    EXPECT_DOUBLE_EQ(pools->status.timeLeft, 101.0);
    EXPECT_EQ(pools->items[0].active, 1);
    EXPECT_EQ(pools->items[0].kind, 3);
    EXPECT_EQ(SoundRequest[6], 1);
    EXPECT_EQ(SoundRequest[9], 1);
    // Sparks, then the explosion, then the eleven particles.
    for (int i = 0; i < 16; ++i) {
        // Actors fill the lowest free slots, so the slot order shows the order of creation: 0 to
        // 3, then 4, then 5 to 15. The fresh enemy's even frame brings the four sparks.
        const std::int32_t expected = i < 4 ? kActorTinySpark : (i == 4 ? kActorExplosion : kActorSpark);
        EXPECT_EQ(pools->actors[i].active, 1) << i;
        EXPECT_EQ(pools->actors[i].kind, expected) << i;
    }
    EXPECT_EQ(pools->actors[16].active, 0);
}

TEST_F(EnemyTest, OnlyKindsOneToFiveDropItems) {
    for (std::int32_t kind = 1; kind <= 15; ++kind) {
        // Fresh pools keep items[0] from still holding the item dropped by the previous kind.
        SetUp();
        Enemy& e = Spawn(kind, 500.0, 300.0, 0, 0);
        e.TakeDamage(1000);
        EXPECT_EQ(pools->items[0].active, kind <= 5 ? 1 : 0) << kind;
        if (kind <= 5) {
            EXPECT_EQ(pools->items[0].kind, kind);
        }
    }
}

// An enemy whose own update has set hp to 0 is still hit in the collision
// pass before the update pass removes it, and dies once more in full.
TEST_F(EnemyTest, ARecordOnItsWayOutStillDiesInFull) {
    Enemy& e = Spawn(12, 500.0, 300.0);
    // The record is still active with hp at 0. If TakeDamage turned such a record away, the score
    // would stay 0 and no explosion would appear.
    e.hp = 0;
    e.TakeDamage(1);
    EXPECT_EQ(pools->status.score, 5000);
    EXPECT_EQ(e.active, 0);
    EXPECT_EQ(CountActive(pools->actors, kActorPoolSize, kActorExplosion), 1);
}

TEST_F(EnemyTest, BossDeathsRestartTheCounterAndSatellitesLowerTheirParentsCount) {
    for (std::int32_t kind : {101, 102}) {
        SetUp();
        pools->status.flags[kFlagPaused] = 1;
        // The boss is written straight into slot 0, with only the fields this death is checked on.
        // The flag starts at 1 so that its clearing can be seen.
        Enemy& boss = pools->enemies[0];
        boss.active = 1;
        boss.kind = kind;
        boss.hp = 1;
        boss.scoreValue = 5000;
        boss.TakeDamage(1);
        EXPECT_EQ(pools->status.flags[kFlagPaused], 0);
        EXPECT_EQ(pools->status.score, 5000);
    }
    SetUp();
    pools->status.flags[kFlagPaused] = 1;
    // The parent slot is not active; only its childCount is read back. The satellite finds it
    // through the parent number 4.
    pools->enemies[4].childCount = 10;
    Enemy& satellite = pools->enemies[9];
    satellite.active = 1;
    satellite.kind = 103;
    satellite.parent = 4;
    satellite.hp = 15;
    satellite.scoreValue = 500;
    satellite.TakeDamage(15);
    EXPECT_EQ(pools->enemies[4].childCount, 9);
    // A satellite's death lowers the count from 10 to 9 but leaves the flag set, unlike the deaths
    // of kinds 101 and 102.
    EXPECT_EQ(pools->status.flags[kFlagPaused], 1);
    EXPECT_EQ(pools->status.score, 500);
}
