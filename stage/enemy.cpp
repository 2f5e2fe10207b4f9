/*
 * Carries an enemy through its life in a reused pool record, whatever its kind. SpawnEnemy finds a
 * free slot, Initialise picks the kind's initialiser, and InitCommon resets the record and marks
 * it active. From then on Update runs the kind's own rule, built from the small motion, animation
 * and firing steps here. A record ends in one of two ways: CheckAlive clears it silently, while
 * TakeDamage leads to Die, which pays score and time and spawns the effects.
 */
#include "stage/enemy.h"

#include <cmath>

#include "common/globals.h"
#include "common/numeric.h"
#include "stage/actor.h"
#include "stage/enemy_bullet.h"
#include "stage/free_slots.h"
#include "stage/item.h"
#include "stage/motion.h"
#include "stage/stage_status.h"

namespace {

constexpr int kHitSound = 9;
constexpr int kExplosionSound = 6;

bool IsSlot(std::int32_t n) { return n >= 0 && n < kEnemyPoolSize; }

}  // namespace

// InitCommon sets neither peers nor slot, so both must be filled in after construction and then
// last through each reuse. The scoreValue of 1 is what a kind 15 enemy pays in a slot that has
// held no other kind.
Enemy::Enemy()
    : peers{},
      scoreValue(1),
      work(0),
      childCount(0),
      spareWords2to4{},
      phase(0),
      phaseStart(0),
      phaseLength(0),
      spareWords8to17{},
      explosionSteps(0),
      spareWord19(0),
      slot(0),
      parent(0),
      spawnArg(0),
      strength(1),
      x(500.0),
      y(100.0),
      drawW(32),
      drawH(32),
      hitW(16),
      hitH(16),
      vx(0.0),
      vy(0.0),
      ax(0.0),
      ay(0.0),
      active(0),
      frame(0),
      fireTimer(0),
      hp(0),
      heading(0.0),
      spin(0.0),
      kind(0),
      srcH(0),
      srcW(0),
      srcX(0),
      srcY(0),
      alpha(255) {}

void SpawnEnemy(double x, double y, std::int32_t kind, std::int32_t spawnArg, std::int32_t parent) {
    const int slot = FirstFreeSlot(EnemyTable, SlotHints.enemies, kEnemyPoolSize);
    if (slot >= 0) {
        EnemyTable[slot]->Initialise(kind, x, y, spawnArg, parent);
    }
}

// An unknown kind leaves the slot free.
void Enemy::Initialise(std::int32_t newKind, double x0, double y0, std::int32_t arg,
                       std::int32_t parentSlot) {
    switch (newKind) {
        case 1: InitKind1(x0, y0, arg, parentSlot); break;
        case 2: InitKind2(x0, y0, arg, parentSlot); break;
        case 3: InitKind3(x0, y0, arg, parentSlot); break;
        case 4: InitKind4(x0, y0, arg, parentSlot); break;
        case 5: InitKind5(x0, y0, arg, parentSlot); break;
        case 6: InitKind6(x0, y0, arg, parentSlot); break;
        case 7: InitKind7(x0, y0, arg, parentSlot); break;
        case 8: InitKind8(x0, y0, arg, parentSlot); break;
        case 9: InitKind9(x0, y0, arg, parentSlot); break;
        case 10: InitKind10(x0, y0, arg, parentSlot); break;
        case 11: InitKind11(x0, y0, arg, parentSlot); break;
        case 12: InitKind12(x0, y0, arg, parentSlot); break;
        case 13: InitKind13(x0, y0, arg, parentSlot); break;
        case 14: InitKind14(x0, y0, arg, parentSlot); break;
        case 15: InitKind15(x0, y0, arg, parentSlot); break;
        case 101: InitKind101(x0, y0, arg, parentSlot); break;
        case 102: InitKind102(x0, y0, arg, parentSlot); break;
        case 103: InitKind103(x0, y0, arg, parentSlot); break;
        case 104: InitKind104(x0, y0, arg, parentSlot); break;
        case 105: InitKind105(x0, y0, arg, parentSlot); break;
        default: break;
    }
}

void Enemy::Update(Player& player) {
    switch (kind) {
        case 1: UpdateKind1(player); break;
        case 2: UpdateKind2(player); break;
        case 3: UpdateKind3(player); break;
        case 4: UpdateKind4(player); break;
        case 5: UpdateKind5(player); break;
        case 6: UpdateKind6(player); break;
        case 7: UpdateKind7(player); break;
        case 8: UpdateKind8(player); break;
        case 9: UpdateKind9(player); break;
        case 10: UpdateKind10(player); break;
        case 11: UpdateKind11(player); break;
        case 12: UpdateKind12(player); break;
        case 13: UpdateKind13(player); break;
        case 14: UpdateKind14(player); break;
        case 15: UpdateKind15(player); break;
        case 101: UpdateKind101(player); break;
        case 102: UpdateKind102(player); break;
        case 103: UpdateKind103(player); break;
        case 104: UpdateKind104(player); break;
        case 105: UpdateKind105(player); break;
        default: break;
    }
}

// Kinds give these words their own meaning: kind 11 counts its legs in work, kind 14 its firing
// side. A value left by the slot's last enemy would start the next one in the middle of its
// pattern.
void Enemy::ClearWorkWords() {
    work = 0;
    childCount = 0;
    for (std::int32_t& word : spareWords2to4) {
        word = 0;
    }
    phase = 0;
    phaseStart = 0;
    phaseLength = 0;
    for (std::int32_t& word : spareWords8to17) {
        word = 0;
    }
    explosionSteps = 0;
    spareWord19 = 0;
}

// fireTimer and strength are deliberately left alone: a reused slot hands
// its last fireTimer on to the next enemy.
void Enemy::InitCommon(std::int32_t newKind, const EnemyStats& stats, double x0, double y0,
                       std::int32_t arg, std::int32_t parentSlot) {
    ClearWorkWords();
    spawnArg = arg;
    parent = parentSlot;
    x = x0;
    y = y0;
    drawW = stats.drawSize;
    drawH = stats.drawSize;
    hitW = stats.hitSize;
    hitH = stats.hitSize;
    vx = stats.vx;
    vy = stats.vy;
    ax = stats.ax;
    ay = stats.ay;
    hp = stats.hp;
    if (!stats.keepsScore) {
        scoreValue = stats.scoreValue;
    }
    // The kinds compare frame with exact numbers, so a script plays from its start only if this is
    // zero.
    frame = 0;
    srcX = 0;
    srcY = 0;
    srcW = stats.srcSize;
    srcH = stats.srcSize;
    heading = kHalfPi;
    spin = stats.spin;
    alpha = 255;
    kind = newKind;
    active = 1;
}

void Enemy::MotionStep() {
    ApplyMotion(*this);
    frame += 1;
}

// Only the position is mirrored; velocities and bullet angles are not.
void Enemy::MirroredStep() {
    // Speed changes before position. A spawnArg of 0 moves by vx and -1 by its opposite; with any
    // other value x stands still while vx goes on growing.
    vy += ay;
    y += vy;
    vx += ax;
    if (spawnArg == 0) {
        x += vx;
    } else if (spawnArg == -1) {
        x -= vx;
    }
    frame += 1;
}

void Enemy::VelocityStep() {
    y += vy;
    x += vx;
    frame += 1;
}

// A positive turn is clockwise on screen (y grows downwards); a target dead
// ahead or dead behind (c = 0) turns clockwise too.
void Enemy::TurnToward(double tx, double ty, double delta) {
    // The sign of this cross product tells the side the target is on. Moving down at 5 with the
    // target 100 to the right gives c = 500, so theta is -delta and vx becomes positive. The full
    // delta is applied even when less is needed, so the path weaves slightly around the target.
    const double c = (tx - x) * vy - (ty - y) * vx;
    const double theta = c > 0.0 ? -delta : delta;
    const double oldVx = vx;
    const double oldVy = vy;
    // Both lines need the old pair; the rotation changes direction and keeps the speed.
    vx = oldVx * std::cos(theta) - oldVy * std::sin(theta);
    vy = oldVx * std::sin(theta) + oldVy * std::cos(theta);
    ax = 0.0;
    ay = 0.0;
}

// Frame 0 counts as a step, so the first cell shown is the second one: with every 10 and cells 4,
// srcX is 64 at frame 0, then 128, 192 and 0. every must not be zero.
void Enemy::CellStep(std::int32_t every, std::int32_t cells) {
    if (frame % every == 0) {
        srcX += 64;
        if (srcX >= 64 * cells) {
            srcX = 0;
        }
    }
}

void Enemy::CountDownFireTimer() {
    fireTimer -= 1;
    if (fireTimer <= 0) {
        fireTimer = 0;
    }
}

void Enemy::Fire(std::int32_t bulletKind, double angle, double angle2, double speed,
                 std::int32_t variant, Player& player) {
    FireEnemyBullet(x, y, bulletKind, angle, angle2, speed, variant, &player);
}

void Enemy::TrailActor(std::int32_t actorKind) { SpawnActor(x, y, actorKind, 0, slot); }

void Enemy::CheckAlive() {
    // Kind 103 may travel any distance outside; only its hp ends it.
    if (kind != 103) {
        // Written as "inside" so that a NaN position counts as outside.
        const bool inside = x >= 200.0 && x <= 900.0 && y >= -100.0 && y <= 700.0;
        if (!inside) {
            active = 0;
        }
    }
    // Reached without Die when an enemy's own update has emptied hp: no score, item or explosion
    // follows.
    if (hp < 1) {
        active = 0;
    }
}

// The hit particles appear on even frames only, but each hit costs hp. Nothing here tests active,
// so a caller must pass over records that are already finished, or Die pays out again.
void Enemy::TakeDamage(std::int32_t damage) {
    hp -= damage;
    if (frame % 2 == 0) {
        for (int i = 0; i < 4; ++i) {
            SpawnActor(x, y, 4, 0, slot);
        }
    }
    SoundRequest[kHitSound] = 1;
    if (hp < 1) {
        Die();
    }
}

// The death by damage; it runs even for a record already on its way out
// (hp set to 0 by its own update), so a last shot still scores.
void Enemy::Die() {
    // The item dropped has the same number as the enemy's kind.
    if (kind >= 1 && kind <= 5) {
        SpawnItem(x, y, kind);
    }
    // Takes this child off its parent's count of children; the slot test comes first because
    // parent is stored as the spawner gave it.
    if (kind == 103 && IsSlot(parent) && peers[parent] != nullptr) {
        peers[parent]->childCount -= 1;
    }
    StageStatus& status = *CurrentStatus;
    if (kind == 101 || kind == 102) {
        status.flags[kFlagPaused] = 0;
    }
    status.score += scoreValue;
    status.timeLeft += 1.0;
    if (kind == 13) {
        BurstKind13();
    }
    SpawnActor(x, y, 3, 0, slot);
    SoundRequest[kExplosionSound] = 1;
    active = 0;
    for (int i = 0; i < 11; ++i) {
        SpawnActor(x, y, 2, 0, slot);
    }
}
