// Enemy kinds 1 to 15: their programs frame by frame, the bullets and trails
// they leave, and kind 13's death burst.
#include <cmath>
#include <cstdint>
#include <vector>

#include "enemy_pools.h"

namespace {

// Steps enemies through their movement and firing programs and compares the outcome with worked
// positions, speeds and frame numbers. A typical test spawns into fresh pools, places the player,
// calls Update once per frame and drains the bullets or actors, which ties what comes out to the
// update that made it. The loop index equals the enemy's frame before the update, so an event
// logged at f belongs to frame f. Angles are radians with y growing downward, so half pi points
// straight down. Calling SetUp again replaces the pools, and earlier references and player
// positions are lost.
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;

// Both ends count: Range(240, 295, 5) gives twelve frames, the last being 295. The list is empty
// when from is above to, and step must be positive for the loop to end.
std::vector<int> Range(int from, int to, int step) {
    std::vector<int> out;
    for (int f = from; f <= to; f += step) {
        out.push_back(f);
    }
    return out;
}

}  // namespace

// The figures fit a fall at speed 2 that loses 0.02 per update from frame 60. Those 100 updates
// cover 200 − 0.02 × 5050 = 99, which carries y from 20 to 119 and leaves vy at 0 from frame 159.
TEST_F(EnemyTest, Kind1FallsBrakesToRestAndTrailsAfterimages) {
    player().x = 540.0;
    player().y = 500.0;
    Enemy& e = Spawn(1, 440.0, -100.0);
    std::vector<int> trail;
    for (int f = 0; f < 300; ++f) {
        ASSERT_EQ(e.frame, f);
        e.Update(player());
        if (TakeActors(kActorAfterimage) > 0) {
            trail.push_back(f);
        }
        if (f == 59) {
            EXPECT_DOUBLE_EQ(e.y, 20.0);
        }
        // One update before rest a little speed is left, which pins the stop to frame 159 and no
        // earlier.
        if (f == 158) {
            EXPECT_GT(e.vy, 0.0);
        }
        if (f >= 159 && f < 240) {
            EXPECT_EQ(e.vy, 0.0) << f;
            EXPECT_EQ(e.ay, 0.0) << f;
            EXPECT_NEAR(e.y, 119.0, 1e-6) << f;
        }
        // The acceleration of 0.3 is split along the line to the player: 100 across and 381 down
        // make h about 393.9, so ax is about 0.076 and ay about 0.290.
        if (f == 240) {
            const double h = std::hypot(100.0, 500.0 - 119.0);
            EXPECT_NEAR(e.ax, 0.3 * 100.0 / h, 1e-6);
            EXPECT_NEAR(e.ay, 0.3 * 381.0 / h, 1e-6);
        }
    }
    // The interval halves when the dive begins, from ten frames to five. Draining after each
    // update keeps an older image from being counted again.
    std::vector<int> expected = Range(0, 230, 10);
    for (int f : Range(240, 295, 5)) {
        expected.push_back(f);
    }
    EXPECT_EQ(trail, expected);
}

// With the player exactly on its centre there is no direction to aim at:
// the enemy dives straight down instead, and stays finite.
TEST_F(EnemyTest, Kind1WithThePlayerOnItsCentreDivesStraightDown) {
    Enemy& e = Spawn(1, 440.0, -100.0);
    player().x = 0.0;
    player().y = 0.0;
    for (int f = 0; f < 240; ++f) {
        e.Update(player());
        TakeActors(kActorAfterimage);
    }
    // The player moves here only after frames 0 to 239, so the next update has to aim from the
    // current position. Both offsets are then 0, and dividing them by a distance of 0 would put
    // NaN into ax and ay.
    player().x = e.x;
    player().y = e.y;
    const double restY = e.y;
    e.Update(player());
    EXPECT_EQ(e.ax, 0.0);
    EXPECT_EQ(e.ay, 0.3);
    for (int f = 0; f < 100; ++f) {
        e.Update(player());
        TakeActors(kActorAfterimage);
        ASSERT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.vx) &&
                    std::isfinite(e.vy));
    }
    EXPECT_DOUBLE_EQ(e.x, 440.0);
    // 101 updates at 0.3 add up to 0.3 × 5151, about 1545, so the margin of 100 is passed by far.
    EXPECT_GT(e.y, restY + 100.0);
}

// Speed holds for 60 frames and then jumps. The table gives the steps to three decimals, hence the
// 1e-3 tolerance. The six steps sum to 0.588, so after 360 frames the enemy is only about 35 below
// its start.
TEST_F(EnemyTest, Kind2StepsItsVerticalSpeedEverySixtyFrames) {
    struct Band {
        int first;
        double dy;
    };
    const Band bands[] = {{0, 0.01}, {60, 2.534}, {120, 2.738}, {180, 0.433}, {240, -2.260}, {300, -2.867}};
    for (std::int32_t arg : {0, -1}) {
        // The pools are rebuilt for the second argument, which leaves the previous round's enemy
        // reference dangling, so the enemy is spawned again.
        SetUp();
        Enemy& e = Spawn(2, 540.0, -100.0, arg);
        int shots = 0;
        for (const Band& band : bands) {
            for (int f = band.first; f < band.first + 60; ++f) {
                const double x0 = e.x;
                const double y0 = e.y;
                e.Update(player());
                for (const EnemyBullet& b : TakeBullets()) {
                    EXPECT_EQ(f, 180);
                    EXPECT_EQ(b.kind, 3);
                    ++shots;
                }
                EXPECT_NEAR(e.y - y0, band.dy, 1e-3) << "frame " << f;
                EXPECT_DOUBLE_EQ(e.x - x0, arg == 0 ? 1.0 : -1.0) << "frame " << f;
            }
        }
        EXPECT_EQ(shots, 1);
        // spin grows by 1000 per update without being wrapped into a circle.
        EXPECT_DOUBLE_EQ(e.spin, kHalfPi + 360 * 1000.0);
    }
}

TEST_F(EnemyTest, Kind3FiresAtOneEightyThenEveryHundredTwentyAndRisesSlowly) {
    player().x = 540.0;
    player().y = 550.0;
    Enemy& e = Spawn(3, 440.0, -100.0);
    std::vector<int> fired;
    for (int f = 0; f < 700; ++f) {
        e.Update(player());
        for (const EnemyBullet& b : TakeBullets()) {
            EXPECT_EQ(b.kind, 5);
            fired.push_back(f);
        }
        // Negative vy moves the enemy up. After the first shot its speed stays between 1.2 upward
        // and rest, with 1e-9 to absorb rounding at both limits.
        if (f > 180) {
            EXPECT_GE(e.vy, -1.2 - 1e-9) << f;
            EXPECT_LE(e.vy, 1e-9) << f;
        }
    }
    EXPECT_EQ(fired, (std::vector<int>{180, 300, 420, 540, 660}));
}

TEST_F(EnemyTest, Kind7StopsAtFrame166AndAcceleratesSideways) {
    for (std::int32_t arg : {0, -1}) {
        SetUp();
        Enemy& e = Spawn(7, 540.0, -100.0, arg);
        int stopped = -1;
        for (int f = 0; f < 200; ++f) {
            e.Update(player());
            TakeBullets();
            TakeActors(kActorShrinkingDot);
            // Only the first frame with vy at exactly 0 is kept, and y is checked in that same
            // pass.
            if (stopped < 0 && e.vy == 0.0) {
                stopped = f;
                EXPECT_NEAR(e.y, 314.2, 0.05);
            }
        }
        EXPECT_EQ(stopped, 166);
        // ax is positive for argument −1 as well; the mirroring shows only in the position checked
        // below.
        EXPECT_DOUBLE_EQ(e.ax, 0.2);
        // 34 updates accelerating at 0.2 since frame 166.
        const double drift = 0.2 * 34 * 35 / 2;
        // Speed is stepped before position, so the k-th of these updates moves by 0.2 × k. The sum
        // is 0.2 × 595 = 119, which puts x at 659 or, mirrored, at 421.
        EXPECT_NEAR(e.x, arg == 0 ? 540.0 + drift : 540.0 - drift, 1e-9);
    }
}

// The slot's last fireTimer carries over to the next kind-7 enemy in it.
TEST_F(EnemyTest, Kind7FiresFromTheFireTimerItsSlotHeld) {
    struct Case {
        std::int32_t leftOver;
        std::vector<int> shots;
    };
    // A timer of 37 puts the first shot at frame 37, and the 60-frame interval then gives 97 and
    // 157. The next shots, at 180 and 217, would fall after the 170 frames run here.
    const Case cases[] = {{0, {0, 60, 120}}, {37, {37, 97, 157}}};
    for (const Case& c : cases) {
        SetUp();
        // The timer has to be written before the spawn, while slot 0 is still free. The assertion
        // below confirms that the enemy took this slot.
        pools->enemies[0].fireTimer = c.leftOver;
        Enemy& e = Spawn(7, 540.0, -100.0);
        ASSERT_EQ(&e, &pools->enemies[0]);
        std::vector<int> shots;
        for (int f = 0; f < 170; ++f) {
            e.Update(player());
            if (!TakeBullets().empty()) {
                shots.push_back(f);
            }
        }
        EXPECT_EQ(shots, c.shots) << "left over " << c.leftOver;
    }
}

// Spawn argument −1 mirrors the position only: velocities and bullet
// angles are those of argument 0.
TEST_F(EnemyTest, MirroredKindsMoveAsMirrorImagesAndFireUnmirroredBullets) {
    player().x = 540.0;
    player().y = 560.0;
    for (std::int32_t kind : {2, 3, 5, 6, 7}) {
        SetUp();
        // SetUp replaced the player too, so its position must be set again before anything aims at
        // it.
        player().x = 540.0;
        player().y = 560.0;
        Enemy& normal = Spawn(kind, 540.0, -100.0, 0);
        Enemy& mirrored = Spawn(kind, 540.0, -100.0, -1);
        for (int f = 0; f < 260; ++f) {
            normal.Update(player());
            // Both enemies fire into the same pool, so the first one's bullets are taken before
            // the second one updates.
            std::vector<EnemyBullet> a = TakeBullets();
            mirrored.Update(player());
            std::vector<EnemyBullet> b = TakeBullets();
            TakeActors(kActorShrinkingDot);
            ASSERT_NEAR(normal.x - 540.0, 540.0 - mirrored.x, 1e-9) << "kind " << kind << " frame " << f;
            ASSERT_DOUBLE_EQ(normal.y, mirrored.y) << "kind " << kind << " frame " << f;
            ASSERT_DOUBLE_EQ(normal.vx, mirrored.vx);
            ASSERT_EQ(a.size(), b.size()) << "kind " << kind << " frame " << f;
            // Bullet speeds are compared for kind 6 alone, whose ring at frame 50 and fan at 190
            // both fall within the 260 frames. The equal sizes asserted above keep b[i] in range.
            if (kind == 6) {
                for (std::size_t i = 0; i < a.size(); ++i) {
                    EXPECT_DOUBLE_EQ(a[i].vx, b[i].vx);
                    EXPECT_DOUBLE_EQ(a[i].vy, b[i].vy);
                }
            }
        }
    }
}

// Even with argument −1 the ring starts at angle 0, pointing right, and turns toward the bottom in
// steps of 0.5233. Bullet 1 therefore leaves at about (1.73, 1.00).
TEST_F(EnemyTest, Kind6FiresARingAtFiftyAndAFanAt190) {
    Enemy& e = Spawn(6, 540.0, -100.0, -1);
    std::vector<int> counts(200, 0);
    for (int f = 0; f < 200; ++f) {
        e.Update(player());
        std::vector<EnemyBullet> shots = TakeBullets();
        counts[f] = static_cast<int>(shots.size());
        if (f == 50) {
            ASSERT_EQ(shots.size(), 12u);
            for (std::size_t i = 0; i < shots.size(); ++i) {
                const double a = i * 0.5233333333333334;
                EXPECT_NEAR(shots[i].vx, 2.0 * std::cos(a), 1e-9);
                EXPECT_NEAR(shots[i].vy, 2.0 * std::sin(a), 1e-9);
            }
        }
    }
    EXPECT_EQ(counts[190], 5);
    int total = 0;
    for (int n : counts) {
        total += n;
    }
    // Twelve from the ring and five from the fan leave nothing for the other 198 frames.
    EXPECT_EQ(total, 17);
}

TEST_F(EnemyTest, Kind6ShowsItsCellsInTheirOverlappingOrder) {
    Enemy& e = Spawn(6, 540.0, -100.0);
    // A cell lasts five updates: frames 0 to 4 show 128, 5 to 9 show 192, 10 to 14 show 64, and so
    // on.
    const std::int32_t expected[] = {128, 192, 64, 128, 64, 128};
    for (int block = 0; block < 6; ++block) {
        for (int i = 0; i < 5; ++i) {
            e.Update(player());
            TakeBullets();
            // Update has already advanced the frame counter, so the message subtracts 1 to name
            // the frame just run.
            EXPECT_EQ(e.srcX, expected[block]) << "frame " << e.frame - 1;
        }
    }
}

TEST_F(EnemyTest, Kind10StopsAtY152AndFallsOnceItsParentIsGone) {
    // The parent comes first because the child is given its slot number.
    Enemy& parent = Spawn(13, 500.0, 300.0);
    Enemy& e = Spawn(10, 373.0, -100.0, 0, parent.slot);
    for (int f = 0; f < 200; ++f) {
        e.Update(player());
        // 126 updates at speed 2 cover 252, from −100 to 152.
        if (f == 125) {
            EXPECT_DOUBLE_EQ(e.y, 152.0);
            EXPECT_EQ(e.vy, 0.0);
        }
    }
    EXPECT_DOUBLE_EQ(e.y, 152.0);
    parent.active = 0;
    e.Update(player());
    // The fall speed is set too late to move the enemy in this update: y still reads 152, and the
    // first step to 154 comes one update later.
    EXPECT_EQ(e.vy, 2.0);
    EXPECT_DOUBLE_EQ(e.y, 152.0);
    e.Update(player());
    EXPECT_DOUBLE_EQ(e.y, 154.0);
}

// The walk covers 5 per frame: 40 frames down to 200, 92 across the 460 between 770 and 310, then
// 17 down the 85 to the next row. A turn is recognised by a change of work.
TEST_F(EnemyTest, Kind11WalksItsZigzagDownTheField) {
    struct Turn {
        int frame;
        std::int32_t work;
        double x;
        double y;
    };
    // Position as the update of the turn finds it.
    const Turn turns[] = {{40, 1, 770.0, 200.0}, {132, 2, 310.0, 200.0}, {149, 3, 310.0, 285.0},
                          {241, 4, 770.0, 285.0}, {258, 5, 770.0, 370.0}};
    Enemy& e = Spawn(11, 770.0, 0.0, 1);
    std::vector<Turn> seen;
    for (int f = 0; f < 300; ++f) {
        const double x0 = e.x;
        const double y0 = e.y;
        const std::int32_t before = e.work;
        e.Update(player());
        if (e.work != before) {
            seen.push_back({f, e.work, x0, y0});
        }
    }
    ASSERT_EQ(seen.size(), 5u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].frame, turns[i].frame);
        EXPECT_EQ(seen[i].work, turns[i].work);
        EXPECT_DOUBLE_EQ(seen[i].x, turns[i].x) << "turn " << i;
        EXPECT_DOUBLE_EQ(seen[i].y, turns[i].y) << "turn " << i;
    }
    EXPECT_EQ(e.childCount, 285);
    EXPECT_EQ(e.spawnArg, 1);
}

TEST_F(EnemyTest, Kind12EntersFromTheLeftAt296) {
    Enemy& e = Spawn(12, 290.0, 30.0, 1);
    e.Update(player());
    // With argument 1 a single update moves the enemy 6 to the right and leaves y alone; with
    // argument 0 it stays in place.
    EXPECT_DOUBLE_EQ(e.x, 296.0);
    EXPECT_DOUBLE_EQ(e.y, 30.0);
    // Spawn searches from the highest slot down, so it returns this enemy and not the first kind
    // 12, which is still active.
    Enemy& still = Spawn(12, 500.0, 30.0, 0);
    still.Update(player());
    EXPECT_DOUBLE_EQ(still.x, 500.0);
}

TEST_F(EnemyTest, Kind13DiesInABurstOf75Bullets) {
    Enemy& e = Spawn(13, 500.0, 300.0);
    e.Update(player());
    e.TakeDamage(10);
    // Bullets come back in slot order, which is how index g * 15 + i finds a given ray. A bullet
    // left by the update above would break the count of 75.
    std::vector<EnemyBullet> burst = TakeBullets();
    ASSERT_EQ(burst.size(), 75u);
    // Moving speed 1 + speed along heading + group + offset.
    const double speeds[15] = {1, 2, 3, 3, 4, 5, 4, 3, 1, 2, 3, 3, 4, 5, 4};
    // Offsets count steps of pi/16, or 11.25 degrees. Rays at equal distance on either side of the
    // group's heading share a speed, with a peak of 5 at two steps and 3 straight ahead.
    const double offsets[15] = {7, 6, 5, 4, 3, 2, 1, 0, -7, -6, -5, -4, -3, -2, -1};
    for (int g = 0; g < 5; ++g) {
        for (int i = 0; i < 15; ++i) {
            const EnemyBullet& b = burst[g * 15 + i];
            // Groups lie 72 degrees apart. For g = 1 and i = 0 the angle is 90 + 72 + 78.75 =
            // 240.75 degrees, at speed 1.
            const double a = kHalfPi + 2 * g * kPi / 5 + offsets[i] * kPi / 16;
            EXPECT_EQ(b.kind, 2);
            EXPECT_DOUBLE_EQ(b.x, e.x + 0.0);
            EXPECT_NEAR(b.vx, speeds[i] * std::cos(a), 1e-9) << g << " " << i;
            EXPECT_NEAR(b.vy, speeds[i] * std::sin(a), 1e-9) << g << " " << i;
        }
    }
    // Bullet 7 is the centre ray of the first group: offset 0 and speed 3, so it flies straight
    // down.
    EXPECT_NEAR(burst[7].vx, 0.0, 1e-12);
    EXPECT_NEAR(burst[7].vy, 3.0, 1e-12);
}

TEST_F(EnemyTest, Kind14AlternatesItsSides) {
    Enemy& e = Spawn(14, 540.0, -100.0);
    struct Shot {
        int frame;
        double x;
        std::int32_t variant;
    };
    std::vector<Shot> shots;
    for (int f = 0; f < 250; ++f) {
        e.Update(player());
        for (const EnemyBullet& b : TakeBullets()) {
            EXPECT_EQ(b.kind, 4);
            shots.push_back({f, b.x, b.variant});
        }
    }
    // Shots leave in turn 128 to the right and 128 to the left of x 540. The variant goes with the
    // side: −1 on the right, 0 on the left.
    const Shot expected[] = {{0, 668.0, -1}, {60, 412.0, 0}, {120, 668.0, -1}, {180, 412.0, 0}, {240, 668.0, -1}};
    ASSERT_EQ(shots.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(shots[i].frame, expected[i].frame);
        EXPECT_DOUBLE_EQ(shots[i].x, expected[i].x);
        EXPECT_EQ(shots[i].variant, expected[i].variant);
    }
    EXPECT_DOUBLE_EQ(e.spin, kHalfPi + 250 * 500.0);
}

// A target straight ahead or straight behind (c = 0) turns clockwise, like
// one on the clockwise side; the other side turns the other way.
TEST_F(EnemyTest, HomingKindsTurnClockwiseWhenThePlayerIsDeadAheadOrBehind) {
    struct Kind {
        std::int32_t kind;
        double speed;
        double delta;
    };
    const Kind kinds[] = {{8, 3.0, 0.03490658503988659}, {9, 6.0, 0.017453292519943295},
                          {15, 6.0, 0.017453292519943295}};
    struct Where {
        double px;
        double py;
        double turn;
    };
    // Seen from (500, 300) facing down, these places lie ahead, behind, to the left and to the
    // right. With y downward a clockwise turn swings the heading to the left, so only the last
    // place has turn −1.
    const Where places[] = {{500.0, 400.0, 1.0}, {500.0, 200.0, 1.0}, {400.0, 300.0, 1.0}, {600.0, 300.0, -1.0}};
    for (const Kind& k : kinds) {
        for (const Where& w : places) {
            SetUp();
            player().x = w.px;
            player().y = w.py;
            Enemy& e = Spawn(k.kind, 500.0, 300.0);
            e.Update(player());
            const double theta = w.turn * k.delta;
            // The cosine of half pi + theta is −sin(theta). Kind 8 turning clockwise gets vx of
            // about −0.105 and vy of about 2.998, and x uses that new vx in the same update.
            EXPECT_NEAR(e.vx, -k.speed * std::sin(theta), 1e-12) << k.kind << " " << w.px << "," << w.py;
            EXPECT_NEAR(e.vy, k.speed * std::cos(theta), 1e-12);
            EXPECT_NEAR(e.x, 500.0 + e.vx, 1e-12);
        }
    }
}

TEST_F(EnemyTest, HomingTrailsComeAfterTheMoveForKind8AndBeforeItForKind9) {
    player().x = 500.0;
    player().y = 550.0;
    Enemy& eight = Spawn(8, 450.0, -100.0);
    std::vector<int> frames;
    for (int f = 0; f < 40; ++f) {
        eight.Update(player());
        if (TakeActors(kActorExplosion) > 0) {
            frames.push_back(f);
        }
    }
    // The trail appears at 9 and not 10 because it is left after the move, when the frame counter
    // has already reached 10.
    EXPECT_EQ(frames, (std::vector<int>{9, 19, 29, 39}));
    // Freeing the slot lets kind 9 take the same record, so both references name one object from
    // here on.
    eight.active = 0;
    Enemy& nine = Spawn(9, 450.0, -100.0);
    frames.clear();
    for (int f = 0; f < 20; ++f) {
        nine.Update(player());
        if (TakeActors(kActorShrinkingDot) > 0) {
            frames.push_back(f);
        }
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 5, 10, 15}));
}

TEST_F(EnemyTest, Kind4FiresTwoFansOfFifteenAtThePlayer) {
    player().x = 440.0;
    player().y = 560.0;
    Enemy& e = Spawn(4, 440.0, -100.0);
    std::vector<int> frames;
    for (int f = 0; f < 320; ++f) {
        e.Update(player());
        std::vector<EnemyBullet> fan = TakeBullets();
        if (fan.empty()) {
            continue;
        }
        frames.push_back(f);
        ASSERT_EQ(fan.size(), 15u);
        // The middle direction of the fan, at the middle speed, points at the player.
        const EnemyBullet& middle = fan[7];
        // Enemy and player share x 440, so the aim is straight down. The two fan terms cancel, as
        // 2 × 0.5233 is 1.0467, and half pi remains.
        EXPECT_NEAR(std::atan2(middle.vy, middle.vx), kHalfPi + 2 * 0.5233333333333334 - 1.0466666666666669,
                    1e-9);
        EXPECT_NEAR(std::hypot(middle.vx, middle.vy), 2.5, 1e-9);
    }
    EXPECT_EQ(frames, (std::vector<int>{180, 300}));
    EXPECT_DOUBLE_EQ(e.ay, 0.1);
}

TEST_F(EnemyTest, Kind5FiresAChevronTurnedTowardThePlayer) {
    Enemy& e = Spawn(5, 540.0, -100.0);
    // No bullets are taken in this loop, so the count of five below also shows that nothing was
    // left over from frames 0 to 199.
    for (int f = 0; f < 200; ++f) {
        e.Update(player());
    }
    player().x = e.x + 100.0;
    player().y = e.y;
    // The chevron is laid out around the position held before this update's move, so it is saved
    // first.
    const double x0 = e.x;
    const double y0 = e.y;
    e.Update(player());
    std::vector<EnemyBullet> chevron = TakeBullets();
    ASSERT_EQ(chevron.size(), 5u);
    // Facing right (t = 0) the points stand as given, scaled by 10.
    const double px[5] = {0.0, 15.0, 30.0, 15.0, 0.0};
    // The third point, (30, 0), is the tip nearest the player; the others run from below the enemy
    // to above it.
    const double py[5] = {16.0, 8.0, 0.0, -8.0, -16.0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(chevron[i].x, x0 + px[i], 1e-9);
        EXPECT_NEAR(chevron[i].y, y0 + py[i], 1e-9);
        EXPECT_EQ(chevron[i].kind, 5);
    }
}
