// The collision pass on a real stage object, with records placed by hand.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "common/globals.h"
#include "platform/record/record.h"
#include "stage/stage_scene.h"

namespace {

// Gives each test a new stage with a hittable 16 x 16 player at (500, 300), 300 seconds left and
// no score. The Place helpers write straight into a chosen slot and return a reference into the
// stage, so a test can read the record after the pass. Table tests call SetUp again for each row.
// That replaces the stage, so references taken before it must not be used afterwards, and changes
// to the player have to be made again.
class CollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Record::Reset();
        stage = std::make_unique<StageScene>();
        Player& p = stage->player;
        p.active = 1;
        p.x = 500.0;
        p.y = 300.0;
        p.hitW = 16;
        p.hitH = 16;
        p.invincibleFrames = 0;
        // At 10 the player can be hit; at 9 it still counts as just appeared.
        p.appearFrames = 10;
        stage->status.timeLeft = 300.0;
        stage->status.score = 0;
        for (std::uint8_t& flag : SoundRequest) {
            flag = 0;
        }
    }

    // With the default size of 32 an enemy touches the player up to 24 away on each axis (16 + 8),
    // and a shot of 8 x 8 up to 20 away (16 + 4). Tests vary the size or the hit points to reach a
    // limit or a kill.
    Enemy& PlaceEnemy(int i, double x, double y, std::int32_t hit = 32, std::int32_t hp = 100) {
        Enemy& e = stage->enemies[i];
        e.active = 1;
        e.kind = 6;
        e.x = x;
        e.y = y;
        e.hitW = hit;
        e.hitH = hit;
        e.hp = hp;
        e.frame = 1;
        e.strength = 1;
        return e;
    }

    // Half of 8 is 4, so a bullet reaches the player at up to 12 on each axis. The default damage
    // takes the time from 300 to 280, which differs from the 270 left by an enemy's body.
    EnemyBullet& PlaceBullet(int i, double x, double y, double damage = 20.0) {
        EnemyBullet& b = stage->enemyBullets[i];
        b.active = 1;
        b.kind = 1;
        b.x = x;
        b.y = y;
        b.hitW = 8;
        b.hitH = 8;
        b.damage = damage;
        return b;
    }

    // Reaches a bullet up to 20 away on each axis (16 + 4). Tests that need a larger guard change
    // the size through the returned reference.
    Guard& PlaceGuard(int i, double x, double y) {
        Guard& g = stage->guards[i];
        g.active = 1;
        g.kind = 1;
        g.x = x;
        g.y = y;
        g.hitW = 32;
        g.hitH = 32;
        return g;
    }

    PlayerShot& PlaceShot(int i, double x, double y, std::int32_t damage) {
        PlayerShot& s = stage->playerShots[i];
        s.active = 1;
        s.kind = 1;
        s.x = x;
        s.y = y;
        s.hitW = 8;
        s.hitH = 8;
        s.damage = damage;
        s.pierce = 5;
        return s;
    }

    // The kind chooses the effect of the pick-up, and half the size of 32 gives the item a reach
    // of 16.
    Item& PlaceItem(int i, std::int32_t kind, double x, double y) {
        Item& it = stage->items[i];
        it.active = 1;
        it.kind = kind;
        it.x = x;
        it.y = y;
        it.hitW = 32;
        it.hitH = 32;
        return it;
    }

    // Counts the guards in use, to tell whether an item added one.
    int ActiveGuards() {
        int n = 0;
        for (const Guard& g : stage->guards) {
            n += g.active != 0 ? 1 : 0;
        }
        return n;
    }

    std::unique_ptr<StageScene> stage;
};

// Boxes touch when the distance on both axes is at most the sum of the half sizes, so 8 + 16 = 24
// still hits and 24.01 does not. Halves are whole numbers: an enemy of 17 counts as 8, which gives
// 16. At 16.5 it misses, although exact halves would add up to 16.5 and hit.
TEST_F(CollisionTest, BoxTestCountsEdgesAndTruncatesHalfSizes) {
    struct Case {
        double dx, dy;
        std::int32_t enemyHit;
        bool hits;
    };
    const Case cases[] = {
        {24.0, 24.0, 32, true},    {-24.0, -24.0, 32, true}, {24.01, 0.0, 32, false},
        {0.0, 24.01, 32, false},   {0.0, -24.01, 32, false}, {16.0, 16.0, 17, true},
        {16.5, 0.0, 17, false},    {0.0, 16.5, 17, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << " size " << c.enemyHit);
        SetUp();
        PlaceEnemy(0, 500.0 + c.dx, 300.0 + c.dy, c.enemyHit);
        stage->ResolveCollisions();
        // Touching a body costs 30 seconds and makes the player invincible for 60 frames.
        EXPECT_DOUBLE_EQ(stage->status.timeLeft, c.hits ? 270.0 : 300.0);
        EXPECT_EQ(stage->player.invincibleFrames, c.hits ? 60 : 0);
        EXPECT_EQ(stage->enemies[0].hp, 100) << "the body is not harmed";
    }
}

// Both enemies and the bullet overlap the player. The contact with slot 3 makes the player
// invincible, so slot 7 costs nothing more. The bullet staying active shows that bodies are tested
// before bullets; the other order would erase it and leave 280 seconds.
TEST_F(CollisionTest, OnlyTheFirstContactHurtsAndBulletsAreLeftAlone) {
    PlaceEnemy(3, 500.0, 300.0);
    PlaceEnemy(7, 505.0, 300.0);
    EnemyBullet& bullet = PlaceBullet(0, 500.0, 300.0);
    stage->ResolveCollisions();
    EXPECT_DOUBLE_EQ(stage->status.timeLeft, 270.0);
    EXPECT_EQ(stage->player.invincibleFrames, 60);
    EXPECT_EQ(bullet.active, 1);
    EXPECT_EQ(SoundRequest[6], 1);
}

TEST_F(CollisionTest, BulletCostsItsDamageAndIsErased) {
    EnemyBullet& first = PlaceBullet(4, 503.0, 297.0, 35.0);
    EnemyBullet& second = PlaceBullet(9, 500.0, 300.0, 50.0);
    stage->ResolveCollisions();
    // Only the bullet in the lower slot counts: 300 - 35 = 265.
    EXPECT_DOUBLE_EQ(stage->status.timeLeft, 265.0);
    EXPECT_EQ(first.active, 0);
    EXPECT_EQ(second.active, 1) << "the player is invincible after the first";
    int sparks = 0;
    for (const Actor& a : stage->actors) {
        // The spark is looked for at the bullet's x of 503, which tells it from one placed at the
        // player's 500. The exact comparison works because 503 is a whole number that a double
        // holds exactly.
        sparks += (a.active != 0 && a.kind == kActorSpark && a.x == 503.0) ? 1 : 0;
    }
    EXPECT_GE(sparks, 1);
}

// Each row runs twice on a new stage, once against an enemy's body (30 seconds) and once against a
// bullet (20 seconds), as both must obey the same conditions. A bullet that cannot hurt the player
// also stays on the field.
TEST_F(CollisionTest, PlayerThatCannotBeHitLosesNothing) {
    struct Case {
        const char* name;
        std::uint8_t active;
        std::int32_t invincible;
        std::int32_t appear;
        bool hurt;
    };
    const Case cases[] = {
        {"hittable", 1, 0, 10, true},
        {"invincible", 1, 1, 10, false},
        {"inactive", 0, 0, 10, false},
        {"just appeared", 1, 0, 9, false},
        {"after the final boss", 1, 0, -6000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        stage->player.active = c.active;
        stage->player.invincibleFrames = c.invincible;
        stage->player.appearFrames = c.appear;
        PlaceEnemy(0, 500.0, 300.0);
        stage->ResolveCollisions();
        EXPECT_DOUBLE_EQ(stage->status.timeLeft, c.hurt ? 270.0 : 300.0);

        SetUp();
        stage->player.active = c.active;
        stage->player.invincibleFrames = c.invincible;
        stage->player.appearFrames = c.appear;
        EnemyBullet& b = PlaceBullet(0, 500.0, 300.0);
        stage->ResolveCollisions();
        EXPECT_DOUBLE_EQ(stage->status.timeLeft, c.hurt ? 280.0 : 300.0);
        EXPECT_EQ(b.active, c.hurt ? 0 : 1);
    }
}

// Both shots lie 1 away from each enemy and so overlap both. All 10 points of damage go to slot 2
// and none to slot 5: a shot is spent on the first enemy found, in slot order and not by distance.
TEST_F(CollisionTest, ShotHitsOnlyTheLowestSlotEnemyItOverlaps) {
    Enemy& low = PlaceEnemy(2, 400.0, 100.0);
    Enemy& high = PlaceEnemy(5, 402.0, 100.0);
    PlaceShot(0, 401.0, 100.0, 7);
    PlaceShot(1, 401.0, 100.0, 3);
    stage->ResolveCollisions();
    EXPECT_EQ(low.hp, 90);
    EXPECT_EQ(high.hp, 100);
    EXPECT_EQ(SoundRequest[9], 1);
}

// The first shot takes slot 2 from 5 hit points to 0 and clears it within the pass. The second
// shot must then skip that slot and go on to slot 5, leaving 100 - 3 = 97.
TEST_F(CollisionTest, EnemyKilledByOneShotIsSparedByTheNext) {
    Enemy& low = PlaceEnemy(2, 400.0, 100.0, 32, 5);
    Enemy& high = PlaceEnemy(5, 402.0, 100.0);
    PlaceShot(0, 401.0, 100.0, 5);
    PlaceShot(1, 401.0, 100.0, 3);
    stage->ResolveCollisions();
    EXPECT_EQ(low.active, 0);
    EXPECT_EQ(high.hp, 97);
    EXPECT_EQ(stage->status.score, low.scoreValue);
}

TEST_F(CollisionTest, ItemEffectsByKind) {
    struct Case {
        std::int32_t kind;
        std::int32_t powerBefore;
        std::int32_t characterType;
        std::int32_t powerAfter;
        double timeAfter;
        double speedAfter;
        int guards;
    };
    // Item 1 raises the power by one but not above 5. Items 2 and 3 add 30 and 10 seconds, and
    // item 5 adds 1 to both speeds. Item 4 brings a guard for character type 2 but none for type
    // 4, though the item is still used up.
    const Case cases[] = {
        {1, 1, 1, 2, 300.0, 3.0, 0}, {1, 5, 1, 5, 300.0, 3.0, 0}, {2, 1, 1, 1, 330.0, 3.0, 0},
        {3, 1, 1, 1, 310.0, 3.0, 0}, {4, 1, 2, 1, 300.0, 3.0, 1}, {4, 1, 4, 1, 300.0, 3.0, 0},
        {5, 1, 1, 1, 300.0, 4.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.kind << " power " << c.powerBefore
                                        << " type " << c.characterType);
        SetUp();
        Player& p = stage->player;
        p.powerLevel = c.powerBefore;
        p.characterType = c.characterType;
        p.speedX = 3.0;
        p.speedY = 3.0;
        Item& item = PlaceItem(0, c.kind, 510.0, 290.0);
        stage->ResolveCollisions();
        EXPECT_EQ(item.active, 0);
        EXPECT_EQ(SoundRequest[13], 1);
        EXPECT_EQ(p.powerLevel, c.powerAfter);
        EXPECT_DOUBLE_EQ(stage->status.timeLeft, c.timeAfter);
        EXPECT_DOUBLE_EQ(p.speedX, c.speedAfter);
        EXPECT_DOUBLE_EQ(p.speedY, c.speedAfter);
        EXPECT_EQ(ActiveGuards(), c.guards);
        if (c.guards == 1) {
            // The new guard takes the first slot, and its kind is the character type.
            EXPECT_EQ(stage->guards[0].kind, c.characterType);
        }
    }
}

// Being invincible or having only just appeared does not stop a pick-up, but being inactive does.
// With the player's size at 0, the reach is the item's own 16: the item at (516, 284) is exactly
// that far off on both axes and is taken, while the one at 516.01 stays.
TEST_F(CollisionTest, ItemsArePickedUpWhileInvincibleButNotWhileInactive) {
    Player& p = stage->player;
    p.invincibleFrames = 30;
    p.appearFrames = 0;
    p.hitW = 0;
    p.hitH = 0;
    Item& near = PlaceItem(0, 3, 516.0, 284.0);
    Item& far = PlaceItem(1, 3, 516.01, 300.0);
    stage->ResolveCollisions();
    EXPECT_EQ(near.active, 0);
    EXPECT_EQ(far.active, 1);
    EXPECT_DOUBLE_EQ(stage->status.timeLeft, 310.0);

    p.active = 0;
    Item& third = PlaceItem(2, 3, 500.0, 300.0);
    stage->ResolveCollisions();
    EXPECT_EQ(third.active, 1);
}

// The bullet overlaps both, so the result shows which is asked first. A hittable player takes the
// damage and no score is given; otherwise the bullet passes on to the guard, which erases it for
// 50 points.
TEST_F(CollisionTest, BulletOnPlayerAndGuardGoesToThePlayerWhenItCanBeHit) {
    for (bool hittable : {true, false}) {
        SCOPED_TRACE(hittable ? "hittable" : "invincible");
        SetUp();
        stage->player.invincibleFrames = hittable ? 0 : 20;
        PlaceGuard(0, 500.0, 300.0);
        EnemyBullet& b = PlaceBullet(0, 500.0, 300.0);
        stage->ResolveCollisions();
        EXPECT_EQ(b.active, 0);
        EXPECT_DOUBLE_EQ(stage->status.timeLeft, hittable ? 280.0 : 300.0);
        EXPECT_EQ(stage->status.score, hittable ? 0 : 50);
    }
}

TEST_F(CollisionTest, BulletOnTwoGuardsScoresOnce) {
    stage->player.active = 0;
    PlaceGuard(3, 600.0, 200.0);
    PlaceGuard(8, 610.0, 200.0);
    // This bullet and the next are 5 away from both guards. Each is erased by the first guard that
    // meets it, so the score is 2 x 50 = 100 and not 200. The third is 90 from the nearer guard,
    // out of reach.
    PlaceBullet(10, 605.0, 200.0);
    PlaceBullet(11, 605.0, 200.0);
    PlaceBullet(12, 700.0, 200.0);
    stage->ResolveCollisions();
    EXPECT_EQ(stage->status.score, 100);
    EXPECT_EQ(stage->enemyBullets[12].active, 1);
}

TEST_F(CollisionTest, ItemDroppedByAKillIsPickedUpInTheSameFrame) {
    // Without this the enemy's body, which lies on the player, would cost 30 seconds and spoil the
    // sum below.
    stage->player.invincibleFrames = 5;
    Enemy& enemy = PlaceEnemy(0, 500.0, 300.0, 32, 1);
    enemy.kind = 3;
    PlaceShot(0, 500.0, 300.0, 1);
    stage->ResolveCollisions();
    EXPECT_EQ(enemy.active, 0);
    int items = 0;
    for (const Item& it : stage->items) {
        items += it.active != 0 ? 1 : 0;
    }
    // None may be left: items have to be tested after the shots, or the dropped one would still
    // lie here until the next pass.
    EXPECT_EQ(items, 0);
    EXPECT_DOUBLE_EQ(stage->status.timeLeft, 311.0);  // one second for the kill, ten for item 3
    EXPECT_EQ(SoundRequest[13], 1);
}

// A boss whose finale has set its hit points to 0 is still on the field
// when the next collision pass runs: a shot then kills it a second time.
TEST_F(CollisionTest, ShotOnAFinishedFinalBossRunsItsDeathAsWell) {
    stage->player.active = 0;
    Enemy& boss = PlaceEnemy(0, 540.0, 150.0, 64, 0);
    boss.kind = 102;
    boss.scoreValue = 30000;
    // Stands for the points of the finale. The second death adds the boss's 30000 again, which
    // makes 60000, and the one second that a kill gives.
    stage->status.score = 30000;
    stage->status.flags[kFlagPaused] = 0;
    PlaceShot(0, 540.0, 150.0, 2);
    stage->ResolveCollisions();
    EXPECT_EQ(boss.active, 0);
    EXPECT_EQ(stage->status.score, 60000);
    EXPECT_DOUBLE_EQ(stage->status.timeLeft, 301.0);
}

// The passes look for partners near each record rather than test every
// pair; none may be missed however the two lie: on either side of a line
// the search divides the field along (every 64 pixels from x 128 and from
// y -192), far off the field, or at the limits of a double.
struct PairCase {
    const char* name;
    double x1, y1;  // the shot, or the bullet
    double x2, y2;  // the enemy, or the guard
    bool overlap;
};
// Large but finite, and doubling it stays finite too. Adding a reach of 20 to it changes nothing,
// as neighbouring doubles are much further apart there.
constexpr double kHuge = 1e300;
// Infinity minus infinity is not a number, and comparisons such as "at most 20" are false for
// that. Two records at the same infinite place therefore do not overlap, unlike two at the same
// huge finite one.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The lines near the field's middle are x 512 (128 + 6 x 64) and y 320 (-192 + 8 x 64). Shot and
// enemy at 500 and 520, or at 308 and 328, thus lie in different cells while exactly 20 apart. A
// search of the shot's own cell alone would miss them.
TEST_F(CollisionTest, ShotFindsTheEnemyWhereverTheyMeet) {
    // Shot 8 x 8 and enemy 32 x 32: centres up to 20 apart on each axis.
    const PairCase cases[] = {
        {"edge to edge across a column line", 500.0, 300.0, 520.0, 300.0, true},
        {"just short across a column line", 499.99, 300.0, 520.0, 300.0, false},
        {"edge to edge across a row line", 600.0, 308.0, 600.0, 328.0, true},
        {"just short across a row line", 600.0, 307.99, 600.0, 328.0, false},
        {"diagonal across a corner", 500.0, 308.0, 520.0, 328.0, true},
        {"both on a corner of cells", 512.0, 320.0, 512.0, 320.0, true},
        {"far right of the field", 5010.0, 300.0, 5000.0, 300.0, true},
        {"far above the field", 500.0, -1010.0, 500.0, -1000.0, true},
        {"far left and below", -4990.0, 9000.0, -5000.0, 9010.0, true},
        {"far off, apart", 5000.0, 300.0, 9000.0, 300.0, false},
        {"both at the largest doubles", kHuge, kHuge, kHuge, kHuge, true},
        {"both at the lowest doubles", -kHuge, -kHuge, -kHuge, -kHuge, true},
        {"huge, apart", kHuge, 300.0, 2 * kHuge, 300.0, false},
        {"both infinite", kInf, 300.0, kInf, 300.0, false},
        {"enemy not a number", 500.0, 300.0, kNaN, 300.0, false},
        {"shot not a number", 500.0, kNaN, 500.0, 300.0, false},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        stage->player.active = 0;
        Enemy& enemy = PlaceEnemy(4, c.x2, c.y2);
        PlaceShot(9, c.x1, c.y1, 3);
        stage->ResolveCollisions();
        // The shot takes 3 of the 100 hit points if the two meet.
        EXPECT_EQ(enemy.hp, c.overlap ? 97 : 100);
    }
}

// Records far apart on both axes: a look-up between them, inside what they
// cover together, finds neither; one at either end finds that one.
TEST_F(CollisionTest, LookUpsBetweenFarApartRecordsFindOnlyWhatTheyMeet) {
    stage->player.active = 0;
    Enemy& nearCorner = PlaceEnemy(1, 320.0, 40.0);
    Enemy& farCorner = PlaceEnemy(7, 760.0, 560.0);
    // Lies between the two enemies and within reach of neither. Shots 1 and 2 are exactly 20 from
    // an enemy on one axis, and shot 3 is just past that.
    PlaceShot(0, 540.0, 300.0, 3);
    PlaceShot(1, 760.0, 580.0, 3);
    PlaceShot(2, 300.0, 40.0, 3);
    PlaceShot(3, 760.0, 580.01, 3);
    stage->ResolveCollisions();
    EXPECT_EQ(nearCorner.hp, 97);
    // 97 and not 94: shot 1 hit, shot 3 did not.
    EXPECT_EQ(farCorner.hp, 97);

    // Starts again with a new stage for the same check on guards and bullets; the enemy references
    // above end here.
    SetUp();
    stage->player.active = 0;
    Guard& left = PlaceGuard(0, 300.0, 50.0);
    Guard& right = PlaceGuard(3, 780.0, 550.0);
    // At size 40 a guard reaches 20 + 4 = 24. The bullets at (276, 26) and (804, 574) are exactly
    // that far off on both axes, and 804.01 is just outside.
    left.hitW = right.hitW = left.hitH = right.hitH = 40;
    EnemyBullet& between = PlaceBullet(10, 540.0, 300.0);
    EnemyBullet& atLeft = PlaceBullet(11, 276.0, 26.0);
    EnemyBullet& atRight = PlaceBullet(12, 804.0, 574.0);
    EnemyBullet& pastRight = PlaceBullet(13, 804.01, 574.0);
    stage->ResolveCollisions();
    EXPECT_EQ(between.active, 1);
    EXPECT_EQ(atLeft.active, 0);
    EXPECT_EQ(atRight.active, 0);
    EXPECT_EQ(pastRight.active, 1);
}

// A guard this large covers many cells. From 540 it reaches 744, three columns further on, and
// from 300 up to 96, three rows away, so looking only at neighbouring cells would miss those
// bullets.
TEST_F(CollisionTest, GuardFindsTheBulletWhereverTheyMeet) {
    // Bullet 8 x 8 and a burst field's 400 x 400: up to 204 apart.
    const PairCase cases[] = {
        {"edge to edge, several columns off", 744.0, 300.0, 540.0, 300.0, true},
        {"just short, several columns off", 744.01, 300.0, 540.0, 300.0, false},
        {"edge to edge, several rows up", 540.0, 96.0, 540.0, 300.0, true},
        {"just short, several rows up", 540.0, 95.99, 540.0, 300.0, false},
        {"on a corner of cells", 512.0, 320.0, 512.0, 320.0, true},
        {"far below the field", 540.0, 9100.0, 540.0, 9000.0, true},
        {"both at the largest doubles", kHuge, kHuge, kHuge, kHuge, true},
        {"bullet not a number", kNaN, 300.0, 540.0, 300.0, false},
        {"guard infinite", 540.0, 300.0, 540.0, -kInf, false},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        stage->player.active = 0;
        Guard& field = PlaceGuard(6, c.x2, c.y2);
        field.hitW = 400;
        field.hitH = 400;
        EnemyBullet& bullet = PlaceBullet(40, c.x1, c.y1);
        stage->ResolveCollisions();
        EXPECT_EQ(bullet.active, c.overlap ? 0 : 1);
        // Each erased bullet gives 50 points, so the score confirms that the guard erased it.
        EXPECT_EQ(stage->status.score, c.overlap ? 50 : 0);
    }
}

// A shot that a hit spawns during the pass takes part in it, and an enemy
// killed in the pass is passed over by the shots after it; each shot looks
// as far as its own size reaches.
TEST_F(CollisionTest, ShotsAddedAndEnemiesKilledDuringThePass) {
    stage->player.active = 0;
    Enemy& first = PlaceEnemy(0, 400.0, 200.0, 16, 1);
    Enemy& second = PlaceEnemy(1, 400.0, 200.0, 16);
    PlaceShot(0, 400.0, 200.0, 1).kind = 8;  // its hit leaves a kind-9 shot in slot 1
    // Slot 1 is left free between the two shots. The new shot lands there, ahead of the pass, and
    // is still reached before this one.
    PlaceShot(2, 400.0, 200.0, 1);
    stage->ResolveCollisions();
    EXPECT_EQ(first.active, 0);
    // Checked first, because the damage below only makes sense if the new shot exists.
    ASSERT_EQ(stage->playerShots[1].kind, 9);
    EXPECT_EQ(second.hp, 97);  // 2 from the kind-9 shot, 1 from the shot in slot 2

    SetUp();
    stage->player.active = 0;
    Enemy& below = PlaceEnemy(7, 400.0, 380.0, 16);
    // Half of 384 is 192, and with the enemy's 8 the reach is 200, so the enemy 180 below is hit.
    // A search range fit for shots of 8 x 8 would end long before it.
    PlaceShot(3, 400.0, 200.0, 2).hitH = 384;  // a pillar reaches 200 down
    stage->ResolveCollisions();
    EXPECT_EQ(below.hp, 98);
}

}  // namespace
