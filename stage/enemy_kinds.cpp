/*
 * Holds the starting numbers and the frame-by-frame behaviour of the ordinary enemies. An
 * initialiser hands its table row to InitCommon; after that the matching update reads frame,
 * changes velocity or acceleration at set moments, fires, advances the picture and moves. Most
 * scripts test frame before the step that raises it, so their first update sees frame 0. Kinds 11
 * and 14 also keep state in the working words, which InitCommon has cleared. Adding a kind takes a
 * row, an initialiser, an update and a case in both switches of Enemy.
 */
#include "stage/enemy_kinds.h"

#include <cmath>

#include "common/numeric.h"
#include "stage/enemy.h"
#include "stage/enemy_bullet.h"
#include "stage/motion.h"
#include "stage/player.h"

namespace {

// 30 and 60 degrees as the fans take them, with 3.14 for pi.
constexpr double kFanStep = 0.5233333333333334;
// Two steps wide, so that the third bullet of a fan of five flies straight at the target.
constexpr double kFanHalfWidth = 1.0466666666666669;
// Angles per update: a half turn takes 90 updates at two degrees and 180 at one.
constexpr double kTurnTwoDegrees = 0.03490658503988659;
constexpr double kTurnOneDegree = 0.017453292519943295;

// One burst group of kind 13: offset from the group's centre and speed.
struct BurstRay {
    double offset;
    // Comes on top of the one pixel per update that a kind 2 bullet has from its first angle, so a
    // ray with 0.0 still moves.
    double speed;
};
// The rays reach 78.75 degrees to either side. Total speeds are 3 in the centre, 5 at 22.5 degrees
// and 1 at the edges, which bends the group into two lobes.
constexpr BurstRay kBurstRays[15] = {
    {7 * kPi / 16, 0.0},  {6 * kPi / 16, 1.0},  {5 * kPi / 16, 2.0},  {4 * kPi / 16, 2.0},
    {3 * kPi / 16, 3.0},  {2 * kPi / 16, 4.0},  {kPi / 16, 3.0},      {0.0, 2.0},
    {-7 * kPi / 16, 0.0}, {-6 * kPi / 16, 1.0}, {-5 * kPi / 16, 2.0}, {-4 * kPi / 16, 2.0},
    {-3 * kPi / 16, 3.0}, {-2 * kPi / 16, 4.0}, {-kPi / 16, 3.0},
};

// The five points of kind 5's chevron, before they are turned toward the
// player and scaled by 10.
struct ChevronPoint {
    double px;
    double py;
};
// Positive px points at the player: the tip stands 30 pixels ahead of the enemy and the ends 16
// pixels to its sides.
constexpr ChevronPoint kChevron[5] = {{0.0, 1.6}, {1.5, 0.8}, {3.0, 0.0}, {1.5, -0.8}, {0.0, -1.6}};

}  // namespace

//                  hp  score draw hit  vx    vy   ax   ay    spin    src  keepsScore
const EnemyStats kEnemyKindStats[16] = {
    {0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, kHalfPi, 64, false},
    {3, 10, 64, 32, 0.0, 2.0, 0.0, 0.0, kHalfPi, 64, false},       // 1
    {15, 50, 32, 16, 0.5, 0.0, 0.0, 0.01, kHalfPi, 64, false},     // 2
    {10, 100, 64, 16, -0.5, 1.0, 0.0, 0.01, kHalfPi, 64, false},   // 3
    {25, 200, 64, 32, 0.0, 0.8, 0.0, 0.0, kHalfPi, 64, false},     // 4
    {50, 200, 64, 16, 0.0, 1.0, 0.0, 0.0, 0.0, 64, false},         // 5
    {75, 200, 64, 32, 0.0, 1.0, 0.0, 0.0, 0.0, 64, false},         // 6
    {5, 50, 64, 16, 0.0, 5.0, 0.0, 0.0, kHalfPi, 64, false},       // 7
    {5, 50, 32, 16, 0.0, 3.0, 0.0, 0.0, kHalfPi, 64, false},       // 8
    {5, 50, 64, 16, 0.0, 6.0, 0.0, 0.0, kHalfPi, 64, false},       // 9
    {200, 500, 64, 48, 0.0, 2.0, 0.0, 0.0, kHalfPi, 64, false},    // 10
    {5, 1, 64, 16, 0.0, 0.0, 0.0, 0.0, kHalfPi, 64, false},        // 11
    {5, 5000, 64, 32, 0.0, 0.0, 0.0, 0.0, kHalfPi, 64, false},     // 12
    {10, 500, 64, 16, 0.0, 1.0, 0.0, 0.0, kHalfPi, 64, false},     // 13
    {200, 1000, 96, 64, 0.0, 1.0, 0.0, 0.0, kHalfPi, 64, false},   // 14
    {15, 0, 64, 16, 0.0, 6.0, 0.0, 0.0, kHalfPi, 64, true},        // 15
};

// In each of these initialisers the kind number and the row must agree, because Update later picks
// the behaviour by the stored kind.
void Enemy::InitKind1(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(1, kEnemyKindStats[1], x0, y0, arg, parentSlot);
}
void Enemy::InitKind2(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(2, kEnemyKindStats[2], x0, y0, arg, parentSlot);
}
void Enemy::InitKind3(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(3, kEnemyKindStats[3], x0, y0, arg, parentSlot);
}
void Enemy::InitKind4(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(4, kEnemyKindStats[4], x0, y0, arg, parentSlot);
}
void Enemy::InitKind5(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(5, kEnemyKindStats[5], x0, y0, arg, parentSlot);
}
void Enemy::InitKind6(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(6, kEnemyKindStats[6], x0, y0, arg, parentSlot);
}
void Enemy::InitKind7(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(7, kEnemyKindStats[7], x0, y0, arg, parentSlot);
}
void Enemy::InitKind8(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(8, kEnemyKindStats[8], x0, y0, arg, parentSlot);
}
void Enemy::InitKind9(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(9, kEnemyKindStats[9], x0, y0, arg, parentSlot);
}
void Enemy::InitKind10(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(10, kEnemyKindStats[10], x0, y0, arg, parentSlot);
}
void Enemy::InitKind11(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(11, kEnemyKindStats[11], x0, y0, arg, parentSlot);
}
void Enemy::InitKind12(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(12, kEnemyKindStats[12], x0, y0, arg, parentSlot);
}
void Enemy::InitKind13(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(13, kEnemyKindStats[13], x0, y0, arg, parentSlot);
}
void Enemy::InitKind14(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(14, kEnemyKindStats[14], x0, y0, arg, parentSlot);
}
void Enemy::InitKind15(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(15, kEnemyKindStats[15], x0, y0, arg, parentSlot);
}

// Falls, brakes to rest, then accelerates toward where the player was at
// frame 240.
void Enemy::UpdateKind1(Player& player) {
    if (frame < 240 ? frame % 10 == 0 : frame % 5 == 0) {
        TrailActor(10);
    }
    // From a speed of 2.0 the brake needs about 99 updates, so the enemy rests from around frame
    // 159 until its dive at 240.
    if (frame == 60) {
        ay = -0.02;
    }
    if (frame == 240) {
        const double dx = player.x - x;
        const double dy = player.y - y;
        const double h = std::hypot(dx, dy);
        if (h > 0.0) {
            // The direction is cut to length 1 and scaled to 0.3: a player 30 right and 40 below
            // gives ax 0.18 and ay 0.24. It is taken once, so moving away afterwards avoids the
            // dive.
            ax = (1.0 / h) * dx * 0.3;
            ay = (1.0 / h) * dy * 0.3;
        } else {
            // A player sitting exactly on the enemy gives no direction; the
            // enemy then dives straight down along its heading, so it leaves
            // the field instead of hovering on the player.
            ax = 0.0;
            ay = 0.3;
        }
    }
    CellStep(10, 8);
    // The exact comparison works because ay was set from the same literal; it marks the braking
    // stage, and clearing ay ends it.
    if (ay == -0.02 && vy <= 0.03) {
        vy = 0.0;
        ay = 0.0;
    }
    MotionStep();
}

// Vertical speed in steps of whole radians: q = frame / 60.
void Enemy::UpdateKind2(Player& player) {
    vx = 1.0;
    // The integer division holds each speed for 60 frames: 0, then about 2.52, 2.73, 0.42 and
    // -2.27, so the enemy sinks in steps and then climbs.
    vy = 3.0 * std::sin(static_cast<double>(frame / 60));
    if (frame == 180) {
        Fire(3, heading, 0.0, 0.0, 0, player);
    }
    MirroredStep();
    spin += 1000.0;
}

void Enemy::UpdateKind3(Player& player) {
    CountDownFireTimer();
    if (frame == 60) {
        vx = -1.0;
        vy = 2.5;
    }
    if (frame == 180) {
        Fire(5, heading, 0.0, 0.0, 0, player);
        vx = 0.0;
        vy = 0.0;
        ax = 0.1;
        ay = -0.02;
    }
    // Frame 180 is left out because its remainder is 60 as well, which would fire twice and flip
    // ay at once. Afterwards ax flips every 120 frames and ay every 60: vx swings between 6 and
    // -6, while vy runs between -1.2 and 0, so the enemy weaves slowly upwards.
    if (frame > 180) {
        const std::int32_t r = frame % 120;
        if (r == 0) {
            ax = -ax;
            ay = -ay;
        }
        if (r == 60) {
            Fire(5, heading, 0.0, 0.0, 0, player);
            ay = -ay;
        }
    }
    CellStep(10, 4);
    MirroredStep();
}

void Enemy::UpdateKind4(Player& player) {
    if (frame == 180 || frame == 300) {
        const double t = std::atan2(player.y - y, player.x - x);
        for (int i = 0; i < 5; ++i) {
            // Aims at t minus 60, minus 30, 0, plus 30 and plus 60 degrees. Three bullets share
            // each direction at speeds 2, 2.5 and 3, since kind 1 adds 2 along its first angle,
            // and so they string out into a line.
            const double d = i * kFanStep + (t - kFanHalfWidth);
            Fire(1, d, d, 0.0, 0, player);
            Fire(1, d, d, 0.5, 0, player);
            Fire(1, d, d, 1.0, 0, player);
        }
    }
    if (frame == 300) {
        ay = 0.1;
    }
    CellStep(10, 4);
    MotionStep();
}

// The chevron's bullets stand at the points 10·p turned toward the player.
void Enemy::FireChevron(Player& player) {
    const double t = std::atan2(player.y - y, player.x - x);
    for (const ChevronPoint& p : kChevron) {
        // Polar form makes the turn a plain addition of angles: the point (1.5, 0.8) has length
        // 1.7 and lies 28 degrees off the aim, so its bullet starts 17 pixels away.
        const double r = std::sqrt(p.px * p.px + p.py * p.py);
        const double phi = std::atan2(p.py, p.px);
        // Called directly because Fire would start all five at the enemy's centre. A kind 5 bullet
        // works out its own course from its start point, so the five close in on the player's
        // position instead of flying parallel.
        FireEnemyBullet(x + 10.0 * r * std::cos(t + phi), y + 10.0 * r * std::sin(t + phi), 5, 0.0, t,
                        t, 0, &player);
    }
}

void Enemy::UpdateKind5(Player& player) {
    // A rush of 30 updates covers 300 pixels down and 120 sideways. The slow drift that follows
    // brakes to about 0.15 by frame 200, when the enemy shoots and begins to climb away.
    if (frame == 0) {
        vx = -4.0;
        vy = 10.0;
    }
    if (frame == 30) {
        vx = 1.0;
        vy = 1.0;
        ay = -0.005;
    }
    if (frame == 200) {
        vx = 1.0;
        vy = 0.0;
        ay = -0.05;
        FireChevron(player);
    }
    CellStep(10, 3);
    CountDownFireTimer();
    MirroredStep();
    spin += 1000.0;
}

void Enemy::UpdateKind6(Player& player) {
    CountDownFireTimer();
    if (frame == 0) {
        vx = 0.0;
        vy = 4.0;
    }
    if (frame == 50) {
        vy = 0.0;
        // Twelve steps of 30 degrees close a full ring, each bullet moving at 2.
        for (int i = 0; i < 12; ++i) {
            Fire(1, i * kFanStep, 0.0, 0.0, 0, player);
        }
    }
    if (frame == 60) {
        ax = 0.02;
        ay = 0.03;
    }
    if (frame == 100) {
        ay = 0.015;
    }
    if (frame == 150) {
        ay = 0.0;
    }
    if (frame == 190) {
        // An arc from straight right through down to the lower left, neither aimed nor mirrored.
        for (int i = 0; i < 5; ++i) {
            Fire(1, i * kFanStep, 0.0, 0.0, 0, player);
        }
    }
    StepKind6Cells();
    MirroredStep();
}

// Two overlapping cell steps: 128, 192 first, then 64 and 128 in turn.
void Enemy::StepKind6Cells() {
    // The order decides the picture: at frame 10 this step takes 192 past the limit and back to 0,
    // and the next one makes it 64. Swapped, the two would settle on 0 and 64 instead.
    if (frame % 10 == 0) {
        srcX += 64;
        if (srcX > 128) {
            srcX = 0;
        }
    }
    if (frame % 5 == 0) {
        srcX += 64;
        if (srcX >= 384) {
            srcX = 0;
        }
    }
}

void Enemy::UpdateKind7(Player& player) {
    // The countdown runs in the same update as the shot, leaving 59, so shots come 60 updates
    // apart. A timer inherited from the slot's last enemy only delays the first one.
    if (fireTimer == 0) {
        Fire(5, heading, 0.0, 0.0, 0, player);
        fireTimer += 60;
    }
    CountDownFireTimer();
    // Brakes from 5 for about 165 updates, some 410 pixels, then speeds off sideways to the side
    // spawnArg gives.
    if (vy > 0.05) {
        ay = -0.03;
    } else {
        vy = 0.0;
        ay = 0.0;
        ax = 0.2;
    }
    CellStep(15, 8);
    if (frame % 5 == 0) {
        TrailActor(5);
    }
    MirroredStep();
}

// Homes on the player at 2 degrees a frame; its trail comes after the move.
void Enemy::UpdateKind8(Player& player) {
    if (fireTimer == 0) {
        fireTimer = 60;
    }
    CountDownFireTimer();
    // The speed stays 3, so the tightest circle it can fly has a radius of about 86 pixels.
    TurnToward(player.x, player.y, kTurnTwoDegrees);
    CellStep(15, 8);
    // Raised before the trail test, so the first trail particle appears at frame 10, not at 0.
    frame += 1;
    y += vy;
    x += vx;
    if (frame % 10 == 0) {
        TrailActor(3);
    }
}

void Enemy::UpdateKind9(Player& player) {
    CountDownFireTimer();
    // Half the turn of kind 8 at twice the speed gives a radius near 344 pixels, so a player can
    // slip inside its curve.
    TurnToward(player.x, player.y, kTurnOneDegree);
    CellStep(15, 8);
    if (frame % 5 == 0) {
        TrailActor(5);
    }
    VelocityStep();
}

// Waits at y 152 while its parent lives; moves first, then decides.
void Enemy::UpdateKind10(Player&) {
    ApplyMotion(*this);
    // The move above has already run 126 times by now: 252 pixels, which takes a start at -100 to
    // 152.
    if (frame == 125) {
        vy = 0.0;
    }
    // The first boss passes its own slot; a parent outside the pool counts
    // as gone rather than reading past it.
    const bool parentAlive = parent >= 0 && parent < kEnemyPoolSize && peers[parent] != nullptr &&
                             peers[parent]->active != 0;
    // Must follow the stop at frame 125, so that an enemy orphaned earlier keeps falling.
    if (!parentAlive) {
        vy = 2.0;
    }
    CellStep(2, 2);
    frame += 1;
}

// Zigzag down the field: work 0 the first descent, odd the sideways legs,
// even the short descents of 85 pixels; childCount keeps the y of the turn.
void Enemy::UpdateKind11(Player&) {
    if (work == 0) {
        if (y < 200.0) {
            vx = 0.0;
            vy = 5.0;
        } else {
            vy = 0.0;
            work = 1;
        }
    }
    // A second test rather than an else, so the first sideways leg starts in the same update that
    // ends the descent.
    if (work != 0) {
        // After a turn at y 200 the fall goes on at 280, which is not beyond the limit, and ends
        // at 285. The odd branch below then starts the next leg at once.
        if (work % 2 == 0 && childCount + 80 < y) {
            work += 1;
            vy = 0.0;
        }
        if (work % 2 != 0) {
            // With spawnArg 1 it runs left to 310, with -1 right to 770, and the sign flips at
            // each end. Any other value leaves it hanging where the first descent stopped.
            const bool goesOn = (spawnArg == 1 && x > 310.0) || (spawnArg == -1 && x < 770.0);
            if (goesOn) {
                vx = spawnArg == 1 ? -5.0 : 5.0;
            } else if (spawnArg == 1 || spawnArg == -1) {
                work += 1;
                vx = 0.0;
                vy = 5.0;
                spawnArg = -spawnArg;
                childCount = TruncToInt(y);
            }
        }
    }
    CellStep(5, 2);
    MotionStep();
}

void Enemy::UpdateKind12(Player&) {
    // Replaces the spawn x and crosses to the right, passing the 900 limit of CheckAlive on the
    // 102nd update. With another spawnArg it stays where it was put.
    if (frame == 0 && spawnArg == 1) {
        x = 290.0;
        vx = 6.0;
    }
    CellStep(5, 4);
    MotionStep();
}

// Flies straight and never shoots; its spray comes from Die, so one that leaves the field unharmed
// releases nothing.
void Enemy::UpdateKind13(Player&) {
    VelocityStep();
    spin += 200.0;
}

// Five groups of 15 kind-2 bullets, 72 degrees apart, the first centred on
// the heading.
void Enemy::BurstKind13() {
    for (int i = 0; i <= 8; i += 2) {
        const double b = i * kPi / 5;
        for (const BurstRay& ray : kBurstRays) {
            const double a = heading + b + ray.offset;
            // Kind 2 never looks at the player, hence the null. The 75 requests may meet a nearly
            // full pool, and those that find no slot are dropped, the later groups first to
            // suffer.
            FireEnemyBullet(x, y, 2, a, a, ray.speed, 0, nullptr);
        }
    }
}

void Enemy::UpdateKind14(Player& player) {
    if (frame % 60 == 0) {
        // The sides alternate, right first. Variant -1 curves left and 0 curves right, so both
        // bullets bend back across the enemy's column.
        if (work == 0) {
            FireEnemyBullet(x + 128.0, y, 4, heading, 0.0, 0.0, -1, &player);
            work = 1;
        } else {
            FireEnemyBullet(x - 128.0, y, 4, heading, 0.0, 0.0, 0, &player);
            work = 0;
        }
    }
    VelocityStep();
    spin += 500.0;
}

// The countdown is left to UpdateKind9; a second one here would halve the 60 updates between
// shots.
void Enemy::UpdateKind15(Player& player) {
    if (fireTimer == 0) {
        Fire(5, heading, 0.0, 0.0, 0, player);
        fireTimer += 60;
    }
    UpdateKind9(player);  // then homes in as kind 9 does
}
