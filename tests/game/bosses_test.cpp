/*
 * Checks both bosses and their satellites one update at a time: what they fire and release on a
 * given frame, how they move, and which health or frame count moves the final boss to its next
 * phase. The fixture supplies the globals a boss reaches for, namely the dialogue box and the
 * direction the first boss leaves behind. Tests drop a boss straight into a phase by setting
 * phase, frame and phaseStart, call Update, then collect the bullets, actors and enemies it made.
 * The last test runs the whole final fight through the stage's own update pass.
 */
#include "stage/bosses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "enemy_pools.h"
#include "platform/record/record.h"
#include "stage/dialogue.h"
#include "stage/stage_scene.h"

namespace {

// A quarter turn in radians, the base of the final boss's spin.
constexpr double kHalfPi = 1.5707963267948966;

// Adds to the enemy fixture what bosses use beyond the pools. The player stands at (540, 500), so
// a boss at x 540 aims straight down.
class BossTest : public EnemyTest {
protected:
    void SetUp() override {
        Record::Reset();
        EnemyTest::SetUp();
        dialogue = std::make_unique<DialogueBox>();
        CurrentDialogue = dialogue.get();
        // This global outlives a boss and decides which way the next one starts, so a value left
        // by another test would turn the sweep round.
        Boss1Direction = 0;
        player().x = 540.0;
        player().y = 500.0;
    }
    void TearDown() override {
        Boss1Direction = 0;
        // The box belongs to the fixture and is destroyed with it, so the global pointer is
        // cleared first.
        CurrentDialogue = nullptr;
    }

    // Returns the active enemies in slot order, which is how the tests match them to their
    // expected positions by index. The pointers refer to pool slots, so freeing or reusing a slot
    // changes what they show.
    std::vector<const Enemy*> EnemiesOfKind(std::int32_t kind) {
        std::vector<const Enemy*> out;
        for (const Enemy& e : pools->enemies) {
            if (e.active != 0 && e.kind == kind) {
                out.push_back(&e);
            }
        }
        return out;
    }

    // Compares addresses, so keep must be an element of the pool and not a copy. It only clears
    // active: no score, sound or explosion comes of it.
    void FreeEnemiesExcept(const Enemy& keep) {
        for (Enemy& e : pools->enemies) {
            if (&e != &keep) {
                e.active = 0;
            }
        }
    }

    // A final boss put straight into a phase, at rest at (x, y).
    Enemy& FinalBossIn(std::int32_t phase, double x, double y, std::int32_t frame) {
        Enemy& boss = Spawn(102, x, y);
        boss.phase = phase;
        boss.frame = frame;
        // Makes the phase zero frames old. A test that needs a later moment in the phase lowers
        // phaseStart afterwards.
        boss.phaseStart = frame;
        return boss;
    }

    std::unique_ptr<DialogueBox> dialogue;
};

// ------------------------------------------------------------ first boss

TEST_F(BossTest, FirstBossFirstUpdateFiresReleasesAndStartsLeft) {
    // Frame 0 is a release frame for several things at once: one bullet straight down, three of
    // kind 10 and one of kind 11, but no kind 12.
    Enemy& boss = Spawn(101, 480.0, 100.0, 0, -1);
    EXPECT_EQ(boss.hp, 200);
    EXPECT_EQ(boss.scoreValue, 5000);
    EXPECT_EQ(boss.hitW, 32);
    EXPECT_EQ(boss.drawW, 64);
    // The starting vy is 2, yet y is still 100 after the update: a boss spawned at this height
    // only moves sideways.
    EXPECT_DOUBLE_EQ(boss.vy, 2.0);

    boss.Update(player());

    const std::vector<EnemyBullet> bullets = TakeBullets();
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_DOUBLE_EQ(bullets[0].x, 480.0);
    EXPECT_DOUBLE_EQ(bullets[0].y, 100.0);
    // Compared with a tolerance because a direction of straight down, worked out with a cosine,
    // need not give an exact 0.
    EXPECT_NEAR(bullets[0].vx, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(bullets[0].vy, 6.0);

    const auto tens = EnemiesOfKind(10);
    ASSERT_EQ(tens.size(), 3u);
    const double xs[] = {373.0, 539.0, 705.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(tens[i]->x, xs[i]);
        EXPECT_DOUBLE_EQ(tens[i]->y, -100.0);
        EXPECT_EQ(tens[i]->parent, boss.slot);
    }
    const auto elevens = EnemiesOfKind(11);
    ASSERT_EQ(elevens.size(), 1u);
    EXPECT_DOUBLE_EQ(elevens[0]->x, 310.0);
    EXPECT_DOUBLE_EQ(elevens[0]->y, 0.0);
    EXPECT_EQ(elevens[0]->spawnArg, -1);
    EXPECT_TRUE(EnemiesOfKind(12).empty());

    // Direction 0 means heading left, so the first step takes x from 480 to 475.
    EXPECT_EQ(Boss1Direction, 0);
    EXPECT_DOUBLE_EQ(boss.vx, -5.0);
    EXPECT_DOUBLE_EQ(boss.x, 475.0);
    EXPECT_DOUBLE_EQ(boss.y, 100.0);
    EXPECT_EQ(boss.srcX, 64);
    EXPECT_EQ(boss.frame, 1);
}

// Runs 1261 updates, so that the release on frame 1260 is included. The other enemies are freed
// after each update, which makes every count below a count of that update's releases alone.
TEST_F(BossTest, FirstBossSweepsBetween365And715AndReleasesOnItsFrames) {
    Enemy& boss = Spawn(101, 480.0, 100.0, 0, -1);
    double lowest = boss.x;
    double highest = boss.x;
    int elevensLeft = 0;
    int elevensRight = 0;
    int twelves = 0;
    for (int f = 0; f <= 1260; ++f) {
        boss.Update(player());
        lowest = std::min(lowest, boss.x);
        highest = std::max(highest, boss.x);
        // The sign of spawnArg tells the two sides apart: -1 is counted as a left release and
        // anything else as a right one.
        for (const Enemy* e : EnemiesOfKind(11)) {
            (e->spawnArg == -1 ? elevensLeft : elevensRight) += 1;
        }
        twelves += static_cast<int>(EnemiesOfKind(12).size());
        if (f == 1260) {
            ASSERT_EQ(EnemiesOfKind(12).size(), 1u);
            EXPECT_DOUBLE_EQ(EnemiesOfKind(12)[0]->x, 290.0);
            EXPECT_DOUBLE_EQ(EnemiesOfKind(12)[0]->y, 30.0);
            EXPECT_EQ(EnemiesOfKind(12)[0]->spawnArg, 1);
        }
        FreeEnemiesExcept(boss);
        TakeBullets();
        TakeActors(0);
        // The picture changes every two frames: frames 0 and 1 show the cell at 64, and frames 2
        // and 3 the cell at 0.
        EXPECT_EQ(boss.srcX, (f % 4 < 2) ? 64 : 0) << f;
        EXPECT_DOUBLE_EQ(boss.y, 100.0);
    }
    EXPECT_DOUBLE_EQ(lowest, 365.0);
    EXPECT_DOUBLE_EQ(highest, 715.0);
    EXPECT_EQ(elevensLeft, 11);   // frames 0, 120, ..., 1200
    EXPECT_EQ(elevensRight, 11);  // frames 60, 180, ..., 1260
    EXPECT_EQ(twelves, 1);
}

// Direction 1 sends the boss right from its first step, so x goes from 480 to 485 and the global
// keeps its value.
TEST_F(BossTest, NextFirstBossStartsTheWayTheLastOneWasHeading) {
    Boss1Direction = 1;
    Enemy& boss = Spawn(101, 480.0, 100.0, 0, -1);
    boss.Update(player());
    EXPECT_DOUBLE_EQ(boss.x, 485.0);
    EXPECT_EQ(Boss1Direction, 1);
}

// ------------------------------------------------------------ final boss

TEST_F(BossTest, FinalBossFirstUpdatePlacesTenSatellitesOnASlantingLine) {
    // The ten satellites appear within the first update, placed from the boss's position before it
    // moves. The first is at (290, -150) and the last at (560, -60).
    Enemy& boss = Spawn(102, 440.0, -100.0);
    EXPECT_EQ(boss.hp, 10000);
    EXPECT_EQ(boss.srcW, 96);
    EXPECT_EQ(boss.hitW, 64);
    boss.Update(player());

    EXPECT_EQ(boss.childCount, 10);
    const auto ring = EnemiesOfKind(103);
    ASSERT_EQ(ring.size(), 10u);
    for (int c = 0; c < 10; ++c) {
        EXPECT_DOUBLE_EQ(ring[c]->x, 440.0 + (3 * c - 15) * 10);
        EXPECT_DOUBLE_EQ(ring[c]->y, -100.0 + (5 * c - 25) * 2);
        EXPECT_EQ(ring[c]->parent, boss.slot);
        EXPECT_EQ(ring[c]->hp, 15);
        EXPECT_EQ(ring[c]->hitW, 16);
    }
    // Two steps of (1, 3) per update in the bouncing phase.
    EXPECT_DOUBLE_EQ(boss.x, 442.0);
    EXPECT_DOUBLE_EQ(boss.y, -94.0);
    // The bouncing phase runs two steps in one update, so frame advances by 2. Anything timed by
    // frame in this phase takes half as many updates.
    EXPECT_EQ(boss.frame, 2);
    EXPECT_EQ(boss.srcX, 96);
    EXPECT_DOUBLE_EQ(boss.spin, kHalfPi + 500.0);
}

// The boss and the fillers leave three free slots. childCount still goes to 10, because it counts
// the satellites asked for and not those that were placed.
TEST_F(BossTest, FinalBossCountsSatellitesThatFoundNoSlot) {
    Enemy& boss = Spawn(102, 440.0, -100.0);
    for (int i = 0; i < kEnemyPoolSize - 4; ++i) {
        SpawnEnemy(500.0, 100.0, 101, 0, -1);
    }
    boss.Update(player());
    EXPECT_EQ(EnemiesOfKind(103).size(), 3u);
    EXPECT_EQ(boss.childCount, 10);
}

// After 300 updates of two frames the boss stands at frame 600, still bouncing. Update 301 covers
// frames 600 and 601, and the switch is dated 601, in the second of its two steps.
TEST_F(BossTest, FinalBossBouncesThenHuntsAfterAbout300Updates) {
    Enemy& boss = Spawn(102, 440.0, -100.0);
    for (int i = 0; i < 300; ++i) {
        boss.Update(player());
        // Satellites and bullets are cleared as they come, so that they neither fill the pools nor
        // interfere with the boss.
        FreeEnemiesExcept(boss);
        TakeBullets();
        EXPECT_GE(boss.x, 288.0);
        EXPECT_LE(boss.x, 792.0);
    }
    EXPECT_EQ(boss.phase, kPhaseBouncing);
    EXPECT_EQ(boss.frame, 600);
    boss.Update(player());
    EXPECT_EQ(boss.phase, kPhaseHunting);
    EXPECT_EQ(boss.phaseStart, 601);
    EXPECT_EQ(boss.frame, 602);
}

// Both reasons to leave the bouncing phase fall in the same update: the frame count reaches 601,
// and 9699 is below the health that starts the flight. The flight has to win, otherwise the damage
// would wait for the hunt to end.
TEST_F(BossTest, FinalBossDamageInTheSwitchingUpdateGoesToTheFlightNotTheHunt) {
    Enemy& boss = Spawn(102, 440.0, -100.0);
    for (int i = 0; i < 300; ++i) {
        boss.Update(player());
        FreeEnemiesExcept(boss);
    }
    boss.hp = 9699;
    boss.Update(player());
    EXPECT_EQ(boss.phase, kPhaseFlying);
    EXPECT_EQ(boss.phaseStart, 601);
    EXPECT_GT(boss.phaseLength, 0);
}

// Health of 9000 would end the bouncing phase, but the hunt does not look at it. The boss neither
// changes phase nor has its health set back.
TEST_F(BossTest, FinalBossIgnoresDamageOutsideTheBouncingPhase) {
    Enemy& boss = FinalBossIn(kPhaseHunting, 540.0, 100.0, 100);
    boss.vx = 0.0;
    boss.vy = 3.0;
    boss.hp = 9000;
    boss.Update(player());
    EXPECT_EQ(boss.phase, kPhaseHunting);
    EXPECT_EQ(boss.hp, 9000);
}

// With childCount at 7, one update adds satellites 7, 8 and 9 and brings the count to 10. Their
// places follow the index: satellite 7 is at (620, 180), 8 at (636, 196) and 9 at (652, 212).
TEST_F(BossTest, FinalBossHuntRefillsTheRingAtOnce) {
    Enemy& boss = FinalBossIn(kPhaseHunting, 540.0, 100.0, 300);
    // Frame 300 with a start of 0 makes the hunt 300 frames old.
    boss.phaseStart = 0;
    boss.childCount = 7;
    boss.vx = 0.0;
    boss.vy = 3.0;
    boss.Update(player());
    EXPECT_EQ(boss.childCount, 10);
    const auto ring = EnemiesOfKind(103);
    ASSERT_EQ(ring.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const int c = 7 + i;
        EXPECT_DOUBLE_EQ(ring[i]->x, 540.0 - 32 + 16 * c);
        EXPECT_DOUBLE_EQ(ring[i]->y, 100.0 - 32 + 16 * c);
    }
    // The boss stays put in this update although vy is 3.
    EXPECT_DOUBLE_EQ(boss.x, 540.0);
    EXPECT_DOUBLE_EQ(boss.y, 100.0);
}

TEST_F(BossTest, FinalBossFliesToThePointInPhaseLengthPlusOneSteps) {
    // After phase 0's own step the boss stands at (340, 100): 200 across,
    // 50 down, so n = 100 steps of (2, 0.5), plus one.
    Enemy& boss = FinalBossIn(kPhaseBouncing, 340.0, 100.0, 10);
    // With no velocity, the bouncing steps leave the boss where it was placed, so the distance to
    // the point is known exactly.
    boss.phaseStart = 10;
    boss.vx = 0.0;
    boss.vy = 0.0;
    boss.hp = 9600;
    boss.Update(player());
    ASSERT_EQ(boss.phase, kPhaseFlying);
    EXPECT_EQ(boss.phaseLength, 100);
    EXPECT_DOUBLE_EQ(boss.vx, 2.0);
    EXPECT_DOUBLE_EQ(boss.vy, 0.5);
    int updates = 1;
    // The limit of 500 stops the loop if the flight does not end.
    while (boss.phase == kPhaseFlying && updates < 500) {
        boss.Update(player());
        ++updates;
    }
    // One update starts the flight and 101 carry it out. That is one step more than the 100
    // needed, so the boss ends past the point at 340 + 101 x 2 = 542 and 100 + 101 x 0.5 = 150.5.
    // Health is set to 9700 on arrival.
    EXPECT_EQ(updates, 102);
    EXPECT_EQ(boss.phase, kPhaseFiring);
    EXPECT_EQ(boss.hp, 9700);
    EXPECT_DOUBLE_EQ(boss.x, 542.0);
    EXPECT_DOUBLE_EQ(boss.y, 150.5);
    EXPECT_EQ(TakeActors(kActorCutIn), 1);
}

// Less than 2 pixels off the point on the longer axis: n is 0, and the boss
// steps straight onto the point in its one closing step.
TEST_F(BossTest, FinalBossAimingFromNextToThePointStepsOntoIt) {
    struct Case {
        double x, y;
    };
    // The offsets lie to either side, above, and exactly on the point (540, 150). All are under 2
    // pixels, so the step count comes out as 0.
    const Case cases[] = {{541.0, 149.5}, {539.2, 150.0}, {540.0, 148.5}, {540.0, 150.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        FreeEnemiesExcept(pools->enemies[100]);
        Enemy& boss = FinalBossIn(kPhaseBouncing, c.x, c.y, 10);
        boss.vx = 0.0;
        boss.vy = 0.0;
        boss.hp = 9600;
        boss.Update(player());
        ASSERT_EQ(boss.phase, kPhaseFlying);
        EXPECT_EQ(boss.phaseLength, 0);
        // With a step count of 0, dividing the distance by it would give an infinite or undefined
        // velocity, which would then spread into the position.
        EXPECT_TRUE(std::isfinite(boss.vx) && std::isfinite(boss.vy));
        boss.Update(player());
        EXPECT_EQ(boss.phase, kPhaseFiring);
        EXPECT_DOUBLE_EQ(boss.x, 540.0);
        EXPECT_DOUBLE_EQ(boss.y, 150.0);
        // A further update must not move the boss: the velocity of the closing step may not carry
        // over into the firing phase.
        boss.Update(player());
        EXPECT_DOUBLE_EQ(boss.x, 540.0);
        EXPECT_DOUBLE_EQ(boss.y, 150.0);
        boss.active = 0;
    }
}

// The fan is centred on the player with 20 degrees between bullets, from -40 to 40, at speed 2.
// The player is straight below, so the middle bullet goes straight down. Frame 630 gives five
// bullets in the fan, frame 660 gives four, and frame 661 fires nothing.
TEST_F(BossTest, FinalBossFiringPhaseFansAtThePlayerAndSwitchesToTheSecondRing) {
    Enemy& boss = FinalBossIn(kPhaseFiring, 540.0, 150.0, 630);
    boss.Update(player());
    std::vector<EnemyBullet> bullets = TakeBullets();
    ASSERT_EQ(bullets.size(), 6u);  // the slow bomb, then five about the player
    EXPECT_EQ(bullets[0].kind, 3);
    EXPECT_EQ(bullets[0].variant, 2);
    const double toPlayer = std::atan2(500.0 - 150.0, 0.0);
    for (int i = 0; i < 5; ++i) {
        // The factor is pi / 180, which turns degrees into radians.
        const double a = toPlayer + (20 * i - 40) * 0.017453292519943295;
        EXPECT_EQ(bullets[1 + i].kind, 1);
        EXPECT_NEAR(bullets[1 + i].vx, 2.0 * std::cos(a), 1e-12);
        EXPECT_NEAR(bullets[1 + i].vy, 2.0 * std::sin(a), 1e-12);
    }

    boss.frame = 660;
    boss.Update(player());
    EXPECT_EQ(TakeBullets().size(), 5u);  // the bomb and four
    boss.frame = 661;
    boss.Update(player());
    EXPECT_TRUE(TakeBullets().empty());

    // Below 9500: set back to 9500, the second cut-in, and the firing of
    // this update still comes; the sinking starts at once.
    boss.hp = 9400;
    boss.frame = 690;
    boss.Update(player());
    EXPECT_EQ(boss.phase, kPhaseSecondRing);
    EXPECT_EQ(boss.hp, 9500);
    EXPECT_EQ(boss.phaseStart, 690);
    EXPECT_EQ(TakeActors(kActorCutIn), 1);
    // Only the bomb is counted, because the number of bullets in the fan differs from one firing
    // to the next.
    int bombs = 0;
    for (const EnemyBullet& b : TakeBullets()) {
        bombs += b.kind == 3 ? 1 : 0;
    }
    EXPECT_EQ(bombs, 1);
    EXPECT_DOUBLE_EQ(boss.vy, 5.0);
    EXPECT_DOUBLE_EQ(boss.y, 155.0);
}

// The phase is 30 frames old here, the moment the sinking has stopped and all fourteen satellites
// appear in one update.
TEST_F(BossTest, FinalBossSecondRingHasFourteenSatellitesAtTheirOffsets) {
    Enemy& boss = FinalBossIn(kPhaseSecondRing, 600.0, 300.0, 31);
    boss.phaseStart = 1;
    boss.Update(player());
    EXPECT_DOUBLE_EQ(boss.vy, 0.0);
    const auto turning104 = EnemiesOfKind(104);
    const auto turning105 = EnemiesOfKind(105);
    ASSERT_EQ(turning104.size(), 4u);
    ASSERT_EQ(turning105.size(), 10u);
    const double offsets104[] = {-320.0, -160.0, 160.0, 320.0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(turning104[i]->x, 600.0 + offsets104[i]);
        EXPECT_DOUBLE_EQ(turning104[i]->y, 300.0);
        EXPECT_EQ(turning104[i]->hp, 500);
        EXPECT_EQ(turning104[i]->parent, boss.slot);
    }
    // The kind 105 satellites come in pairs that share one offset, the first placed across and the
    // second down. For -400 that is (200, 300) and then (600, -100).
    const double offsets105[] = {-400.0, -240.0, -80.0, 80.0, 240.0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(turning105[2 * i]->x, 600.0 + offsets105[i]);
        EXPECT_DOUBLE_EQ(turning105[2 * i]->y, 300.0);
        EXPECT_DOUBLE_EQ(turning105[2 * i + 1]->x, 600.0);
        EXPECT_DOUBLE_EQ(turning105[2 * i + 1]->y, 300.0 + offsets105[i]);
        EXPECT_DOUBLE_EQ(turning105[2 * i]->spin, 0.0);
    }
}

TEST_F(BossTest, FinalBossSecondRingFiringFrames) {
    // For one frame number: the plain kind 1 bullets, the kind 1 and kind 5 bullets of variant 2,
    // and the kind 8 enemies.
    struct Case {
        std::int32_t frame;
        int kind1, kind1Large, kind5Large, kind8;
    };
    // The rows separate the triggers. Frames 1205, 1810, 1806 and 1804 set off one each, 3600 sets
    // off all four together, and 450 sets off none.
    const Case cases[] = {
        {1200, 4, 1, 1, 0},  // cross, the downward stream, 600 divides it
        {1205, 0, 1, 0, 0},  // the stream only
        {1810, 4, 0, 0, 0},  // the cross only
        {1806, 0, 0, 1, 0},  // 602 x 3
        {1804, 0, 0, 0, 1},  // 902 x 2
        {3600, 4, 1, 1, 1},  // 600 and 900 divide it
        {450, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        FreeEnemiesExcept(pools->enemies[100]);
        Enemy& boss = FinalBossIn(kPhaseSecondRing, 600.0, 300.0, c.frame);
        // Dates the phase from frame 0, so the ring's own release moment is long past and only the
        // timed firing remains.
        boss.phaseStart = 0;
        boss.Update(player());
        int kind1 = 0, kind1Large = 0, kind5Large = 0;
        for (const EnemyBullet& b : TakeBullets()) {
            // Variant 2 marks the downward stream, which always travels at 10. The other kind 1
            // bullets belong to the cross.
            if (b.kind == 1 && b.variant == 2) {
                ++kind1Large;
                EXPECT_NEAR(b.vy, 10.0, 1e-12);
            } else if (b.kind == 1) {
                ++kind1;
            } else if (b.kind == 5 && b.variant == 2) {
                ++kind5Large;
            }
        }
        EXPECT_EQ(kind1, c.kind1);
        EXPECT_EQ(kind1Large, c.kind1Large);
        EXPECT_EQ(kind5Large, c.kind5Large);
        EXPECT_EQ(static_cast<int>(EnemiesOfKind(8).size()), c.kind8);
        boss.active = 0;
    }
}

// At 8899 the boss is just under the limit and starts dying in the same update, dated with the
// current frame. The dialogue, the frozen gauge and the player's appearFrames of -6000 are all set
// at once, and the boss already moves with its new vx of 3.
TEST_F(BossTest, FinalBossBelow8900OpensDialogueFreezesGaugeAndShieldsThePlayer) {
    Enemy& boss = FinalBossIn(kPhaseSecondRing, 600.0, 300.0, 101);
    boss.phaseStart = 0;
    boss.hp = 8899;
    boss.Update(player());
    EXPECT_EQ(boss.phase, kPhaseDying);
    EXPECT_EQ(boss.phaseStart, 101);
    EXPECT_EQ(dialogue->active, 1);
    EXPECT_EQ(dialogue->dialogueId, kFinalBossDialogue);
    EXPECT_EQ(CurrentStatus->flags[kFlagGaugeFrozen], 1);
    EXPECT_EQ(player().appearFrames, -6000);
    // Frame 101 is odd: no shake, no explosion step yet.
    EXPECT_DOUBLE_EQ(boss.vx, 3.0);
    EXPECT_EQ(boss.explosionSteps, 0);
    EXPECT_DOUBLE_EQ(boss.x, 603.0);
}

// Two rhythms run side by side: an explosion on frames 100, 102 and 104, but a change of direction
// only on 100 and 104. The explosion is scattered by up to 64 pixels, with x drawn before y.
TEST_F(BossTest, FinalBossDeathSequenceShakesAndExplodesEverySecondFrame) {
    Enemy& boss = FinalBossIn(kPhaseDying, 600.0, 300.0, 100);
    boss.vx = 3.0;
    std::srand(7);
    const int r1 = std::rand() % 128 - 64;
    const int r2 = std::rand() % 128 - 64;
    // Seeds again so that the update gets the same two draws that were read above.
    std::srand(7);
    boss.Update(player());  // frame 100: shake and explode
    EXPECT_DOUBLE_EQ(boss.vx, -3.0);
    EXPECT_EQ(boss.explosionSteps, 1);
    int explosions = 0;
    for (Actor& a : pools->actors) {
        if (a.active != 0 && a.kind == kActorExplosion) {
            ++explosions;
            EXPECT_DOUBLE_EQ(a.x, 600.0 + r1);
            EXPECT_DOUBLE_EQ(a.y, 300.0 + r2);
        }
    }
    EXPECT_EQ(explosions, 1);
    // Empties the count, so that the last check sees only the explosions of frames 102 and 104.
    TakeActors(kActorExplosion);
    boss.Update(player());  // 101
    boss.Update(player());  // 102
    EXPECT_EQ(boss.explosionSteps, 2);
    EXPECT_DOUBLE_EQ(boss.vx, -3.0);
    boss.Update(player());  // 103
    boss.Update(player());  // 104
    EXPECT_DOUBLE_EQ(boss.vx, 3.0);
    EXPECT_EQ(TakeActors(kActorExplosion), 2);
}

TEST_F(BossTest, FinaleScoresOnceAndAShotBeforeTheRemovalScoresAgain) {
    Enemy& boss = FinalBossIn(kPhaseDying, 600.0, 300.0, 200);
    // One step short of the end. Frame 200 is even, so this update takes the step to 300 and sets
    // off the finale, which adds 30000 points.
    boss.explosionSteps = 299;
    CurrentStatus->flags[kFlagPaused] = 1;
    CurrentStatus->score = 1000;
    boss.Update(player());
    EXPECT_EQ(boss.explosionSteps, 300);
    EXPECT_EQ(CurrentStatus->score, 31000);
    EXPECT_EQ(CurrentStatus->flags[kFlagPaused], 0);
    EXPECT_EQ(boss.hp, 0);
    EXPECT_EQ(boss.active, 1) << "removed only by the next update pass";
    EXPECT_EQ(SoundRequest[6], 1);
    int large = 0, sparks = 0, rings = 0;
    for (const Actor& a : pools->actors) {
        if (a.active == 0) {
            continue;
        }
        large += a.kind == kActorExplosion ? 1 : 0;
        sparks += a.kind == kActorSpark ? 1 : 0;
        rings += a.kind == kActorRing ? 1 : 0;
    }
    EXPECT_EQ(large, 12);  // the step's own explosion and eleven large ones
    EXPECT_EQ(sparks, 66);
    EXPECT_EQ(rings, 3);

    // The collision pass of the next frame finds it still there.
    const double timeBefore = CurrentStatus->timeLeft;
    // Health is 0 but active is still 1, so the hit goes through: it pays the 30000 a second time,
    // adds 1.0 to the time left and removes the boss at once.
    boss.TakeDamage(2);
    EXPECT_EQ(CurrentStatus->score, 61000);
    EXPECT_DOUBLE_EQ(CurrentStatus->timeLeft, timeBefore + 1.0);
    EXPECT_EQ(boss.active, 0);

    // Its last update, after the removal, does not run the finale again.
    boss.Update(player());
    EXPECT_EQ(CurrentStatus->score, 61000);
}

// ------------------------------------------------------------ satellites

TEST_F(BossTest, HuntingSatelliteFirstUpdateFiresTurnsTowardItsBossAndDrawsTwice) {
    // The boss must come first, since its slot is passed to the satellite as the parent it turns
    // toward.
    Enemy& boss = Spawn(102, 540.0, 100.0);
    Enemy& sat = Spawn(103, 400.0, 100.0, 0, boss.slot);
    EXPECT_DOUBLE_EQ(sat.ay, 0.01);
    std::srand(5);
    // Three draws are recorded. After the update the next draw must be the third, which proves
    // that the update used exactly two. A braced list evaluates its items from left to right, so
    // their order is fixed.
    std::vector<int> draws = {std::rand(), std::rand(), std::rand()};
    std::srand(5);
    sat.Update(player());
    EXPECT_EQ(std::rand(), draws[2]);
    const auto bullets = TakeBullets();
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_DOUBLE_EQ(bullets[0].vy, 6.0);
    EXPECT_DOUBLE_EQ(sat.ax, 0.0);
    EXPECT_DOUBLE_EQ(sat.ay, 0.0);
    // Turning changes the direction and not the speed, which stays at the length of (4, 4).
    EXPECT_NEAR(std::hypot(sat.vx, sat.vy), std::sqrt(32.0), 1e-12);
    // The boss is to the right and the satellite moves down-right: turning
    // toward it is anticlockwise, so vx grows.
    EXPECT_GT(sat.vx, 4.0);
    // The position moves by the velocity as it is after the turn.
    EXPECT_DOUBLE_EQ(sat.x, 400.0 + sat.vx);
    EXPECT_DOUBLE_EQ(sat.y, 100.0 + sat.vy);
    EXPECT_EQ(sat.srcX, 64);
}

// An update mirrors the satellite across its boss and turns it by w, half a degree. From 100
// pixels to the right it goes to the left side at angle w, then back to the right at 2w. The boss
// is not updated, so the centre stays at (540, 300).
TEST_F(BossTest, TurningSatellitesFlipAcrossTheirBossKeepingTheDistance) {
    Enemy& boss = Spawn(102, 540.0, 300.0);
    Enemy& sat = Spawn(105, 640.0, 300.0, 0, boss.slot);
    sat.Update(player());
    const double w = 0.008726646259971648;
    EXPECT_NEAR(sat.x, 540.0 - 100.0 * std::cos(w), 1e-9);
    EXPECT_NEAR(sat.y, 300.0 - 100.0 * std::sin(w), 1e-9);
    sat.Update(player());
    EXPECT_NEAR(sat.x, 540.0 + 100.0 * std::cos(2 * w), 1e-9);
    EXPECT_NEAR(sat.y, 300.0 + 100.0 * std::sin(2 * w), 1e-9);
    EXPECT_EQ(sat.frame, 2);
    EXPECT_DOUBLE_EQ(sat.vx, 0.0);

    // For kind 104 the angle depends on the frame and is 0 on the first one, which leaves a plain
    // flip from 100 above the boss to 100 below it.
    Enemy& other = Spawn(104, 540.0, 200.0, 0, boss.slot);
    other.Update(player());
    EXPECT_EQ(EnemiesOfKind(8).size(), 1u) << "kind 104 releases a kind 8 at once";
    EXPECT_NEAR(other.x, 540.0, 1e-9);  // w = 0.02 sin 0 = 0
    EXPECT_NEAR(other.y, 400.0, 1e-9);
}

// The satellites follow the boss's explosionSteps: kind 105 gives up at 180 and kind 104 at 240,
// and one step earlier nothing happens. They set their own health to 0, and this adds nothing to
// the score.
TEST_F(BossTest, TurningSatellitesDestroyThemselvesAtTheirStepAndExplodeTwice) {
    struct Case {
        std::int32_t kind;
        std::int32_t steps;
        bool destroyed;
    };
    const Case cases[] = {{104, 239, false}, {104, 240, true}, {105, 179, false}, {105, 180, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " at " << c.steps);
        FreeEnemiesExcept(pools->enemies[100]);
        TakeActors(0);
        Enemy& boss = Spawn(102, 540.0, 300.0);
        boss.explosionSteps = c.steps;
        Enemy& sat = Spawn(c.kind, 640.0, 300.0, 0, boss.slot);
        sat.frame = 1;  // kind 104 releases nothing this frame
        // A destroyed satellite in the previous case has left this request set, so it is cleared
        // before the update.
        SoundRequest[6] = 0;
        const std::int32_t score = CurrentStatus->score;
        sat.Update(player());
        EXPECT_EQ(sat.hp, c.destroyed ? 0 : 500);
        EXPECT_EQ(SoundRequest[6], c.destroyed ? 1 : 0);
        // The update only takes the health away; active falls in this check. One more update
        // follows, and the explosions are counted over the whole sequence.
        sat.CheckAlive();
        EXPECT_EQ(sat.active, c.destroyed ? 0 : 1);
        sat.Update(player());
        EXPECT_EQ(TakeActors(kActorExplosion), c.destroyed ? 2 : 0);
        EXPECT_EQ(CurrentStatus->score, score);
    }
}

// ------------------------------------------------------------ on the stage

// The whole fight on a stage object's update pass, with the damage that
// moves it on dealt by hand between frames.
TEST(FinalBossOnStage, RunsEveryPhaseToTheFinaleAndIsRemoved) {
    // Starts from a clean record, since this test does not use the fixture that resets it.
    Record::Reset();
    auto stage = std::make_unique<StageScene>();
    // Set by hand so that the finale has something to clear, which is checked at the end.
    stage->status.flags[kFlagPaused] = 1;
    SpawnEnemy(440.0, -100.0, 102, 0, 0);
    Enemy& boss = stage->enemies[0];
    // Confirms that the spawn landed in the stage's own pool, in the slot that boss refers to.
    ASSERT_EQ(boss.kind, 102);
    // Holds a phase once for each change, compared after a full frame.
    std::vector<std::int32_t> phases = {boss.phase};
    int frames = 0;
    bool finite = true;
    // The limit ends the loop if the fight gets stuck; the checks on active and explosionSteps
    // below then fail.
    while (boss.active != 0 && frames < 20000) {
        stage->UpdateObjects();
        ++frames;
        // Looks at every active enemy in every frame, because a satellite's position is worked out
        // from its boss and one bad value would spread.
        for (const Enemy& e : stage->enemies) {
            if (e.active != 0 && !(std::isfinite(e.x) && std::isfinite(e.y))) {
                finite = false;
            }
        }
        if (boss.phase != phases.back()) {
            phases.push_back(boss.phase);
        }
        // The first blow lands during the hunt; it counts, but the flight
        // waits for the bouncing phase.
        if (frames == 700) {
            boss.hp -= 301;
        }
        // One blow takes the firing phase from 9700 to 9400, under its limit of 9500. The second
        // ring then starts at 9500 and needs three blows, 9200, 8900 and 8600, to fall below 8900.
        if ((boss.phase == kPhaseFiring && frames % 50 == 0) ||
            (boss.phase == kPhaseSecondRing && frames % 400 == 0)) {
            boss.hp -= 300;
        }
    }
    EXPECT_TRUE(finite);
    EXPECT_EQ(boss.active, 0);
    EXPECT_EQ(boss.explosionSteps, 300);
    EXPECT_EQ(stage->status.flags[kFlagPaused], 0);
    EXPECT_EQ(stage->status.flags[kFlagGaugeFrozen], 1);
    // Exactly one finale's worth: the boss is removed without being paid for twice, and the
    // satellites that destroy themselves add nothing.
    EXPECT_EQ(stage->status.score, 30000);
    EXPECT_EQ(stage->player.appearFrames, -6000);
    // Guards the end() - 5 below, which would point before the start of a shorter list.
    ASSERT_GE(phases.size(), 5u);
    EXPECT_EQ(phases.front(), kPhaseBouncing);
    EXPECT_EQ(phases[1], kPhaseHunting);
    // Only the last five phases are compared in full, since bouncing and hunting may alternate
    // before the flight begins.
    const std::vector<std::int32_t> tail(phases.end() - 5, phases.end());
    EXPECT_EQ(tail, (std::vector<std::int32_t>{kPhaseBouncing, kPhaseFlying, kPhaseFiring,
                                                kPhaseSecondRing, kPhaseDying}));
}

}  // namespace

