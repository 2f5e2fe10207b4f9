/*
 * Spawns, steps and ends the actors of a pool whose slots are reused. SpawnActor turns away kinds
 * without an initialiser, looks for a free slot and passes it to RunInitialiser, which has
 * InitEffect fill kinds 1 to 11 from a table and sends the others to their own Init methods.
 * UpdateStageKind picks the step for the kind; an effect's step changes its size, alpha, spin or
 * sheet cell and may clear active to end it. Many steps are paced by timer, which MotionStep
 * advances, so the place of that call within a step matters. CheckBounds ends actors by position
 * instead.
 */
#include "stage/actor.h"

#include <cstdlib>

#include "common/numeric.h"
#include "stage/free_slots.h"
#include "stage/motion.h"
#include "stage/player.h"

namespace {

constexpr double kRightAngleSpin = kHalfPi;  // drawn as 1 unit, not a quarter turn

// What the initialiser of an effect kind sets besides position and motion.
struct EffectStart {
    ActorLook look;
    // When false, InitEffect leaves spin as the slot's previous user left it.
    bool setsSpin;
    double spin;
};

constexpr int kEffectKindCount = 11;
// Indexed directly by kind, so the rows must stay in kind order, with row 0 as filler.
constexpr EffectStart kEffectStarts[kEffectKindCount + 1] = {
    {0, 0, 0, 0, 0, 0, 0, false, 0.0},                   // unused
    {0, 0, 0, 0, 512, 512, 250, true, 15000.0},          // 1 ring
    {64, 64, 0, 0, 64, 64, 125, true, 0.0},              // 2 spark
    {96, 96, 0, 0, 96, 96, 155, false, 0.0},             // 3 explosion
    {8, 8, 0, 0, 64, 64, 255, false, 0.0},               // 4 tiny spark
    {32, 32, 0, 0, 32, 32, 155, false, 0.0},             // 5 shrinking dot
    {800, 600, 0, 0, 800, 600, 250, true, kRightAngleSpin},  // 6 stage fade-in
    {32, 32, 0, 0, 32, 32, 155, false, 0.0},             // 7 shrinking dot
    {32, 32, 0, 0, 32, 32, 155, false, 0.0},             // 8 homing dot
    {32, 32, 0, 0, 256, 256, 255, true, kRightAngleSpin},    // 9 spinning flash
    {64, 64, 0, 0, 64, 64, 150, true, kRightAngleSpin},      // 10 afterimage
    {64, 64, 0, 320, 64, 64, 252, true, kRightAngleSpin},    // 11 game-over figure
};

bool IsEffectKind(std::int32_t kind) { return kind >= 1 && kind <= kEffectKindCount; }

// Scatter around the spawn point: rand() % span - span / 2 on x, then on y.
double Scatter(std::int32_t span) { return static_cast<double>(std::rand() % span - span / 2); }

// Only effects receive arg2; menu kinds get arg1 alone, and the remaining kinds neither.
void RunInitialiser(Actor& actor, double x, double y, std::int32_t kind, std::int32_t arg1,
                    std::int32_t arg2) {
    if (IsEffectKind(kind)) {
        actor.InitEffect(x, y, kind, arg1, arg2);
        return;
    }
    switch (kind) {
        case 101: actor.InitMenuOverlayIn(x, y, arg1); break;
        case 102: actor.InitMenuOverlayOut(x, y, arg1); break;
        case 103: actor.InitMenuFade(x, y, arg1); break;
        case 104: actor.InitMenuBackdrop(x, y, arg1); break;
        case 105: actor.InitMenuPanel(x, y, arg1); break;
        case 106: actor.InitMenuPortrait(x, y, arg1); break;
        case 107: actor.InitMenuBand(x, y, arg1); break;
        case 108: actor.InitMenuNamePlate(x, y, arg1); break;
        case 109: actor.InitMenuNameBanner(x, y, arg1); break;
        case 110: actor.InitMenuFallingStrip(x, y, arg1); break;
        case kActorTitlePart1:
        case kActorTitlePart2:
        case kActorTitlePart3:
        case kActorTitlePart4: actor.InitTitlePart(x, y, kind); break;
        case kActorFallingStreak:
        case kActorBlankStreak: actor.InitFalling(x, y, kind); break;
        case kActorCutIn: actor.InitCutIn(x, y); break;
        case kActorCutInStreak: actor.InitCutInStreak(x, y); break;
        case kActorCaption: actor.InitCaption(x, y); break;
        default: break;
    }
}

// SpawnActor asks this before it looks for a slot. A kind added to the switch in RunInitialiser
// must be covered here too, or it is never spawned.
bool HasInitialiser(std::int32_t kind) {
    return IsEffectKind(kind) || (kind >= 101 && kind <= 110) || (kind >= 1011 && kind <= 1013) ||
           (kind >= 1021 && kind <= 1023) || (kind >= 1031 && kind <= 1033);
}

// The edges themselves count as inside.
bool Outside(double x, double y, double left, double right, double top, double bottom) {
    return x < left || x > right || y < top || y > bottom;
}

// Sprite sheets that advance one cell every few updates and end after the
// last cell.
void SparkCells(Actor& a) {
    // Eight cells of 64 to a row and two rows, three updates each: from cell 0 the spark ends when
    // timer reaches 48.
    if (a.timer % 3 == 0) {
        a.srcX += 64;
    }
    if (a.srcX >= 512) {
        a.srcX = 0;
        a.srcY += 64;
    }
    if (a.srcY >= 128) {
        a.active = 0;
    }
}

void ExplosionCells(Actor& a) {
    if (a.timer % 4 == 0) {
        a.srcX += 96;
    }
    if (a.srcX >= 384) {
        a.srcX = 0;
        a.srcY += 96;
    }
    // The sheet ends partway through its fourth row. The 14th advance reaches srcY 288 and srcX
    // 192, which is timer 56 at four updates a cell.
    if (a.srcY >= 288 && a.srcX >= 192) {
        a.active = 0;
    }
}

void UpdateRing(Actor& a) {
    a.drawW += 20;
    a.drawH += 20;
    // Tested before MotionStep raises timer, so fading begins with the 31st update. From alpha
    // 250, 24 fading updates bring it down to 10 and end the ring.
    if (a.timer >= 30) {
        a.alpha -= 10;
    }
    if (a.alpha <= 10) {
        a.active = 0;
    }
    a.MotionStep();
}

void UpdateShrinkingDot(Actor& a, const Player& player) {
    a.drawW -= 1;
    a.drawH -= 1;
    // An exact match of both coordinates; a dot that never lands on the player ends when its size
    // runs out, after 32 updates from size 32.
    if (player.x == a.x && player.y == a.y) {
        a.active = 0;
    }
    if (a.drawW <= 0 && a.drawH <= 0) {
        a.active = 0;
    }
    a.MotionStep();
}

void UpdateHomingDot(Actor& a, const Player& player) {
    // One unit per axis and update, with no standing still: an axis already level with the player
    // steps +1, then back by -1. The dot moves itself and counts timer here, so MotionStep must
    // not be added on top.
    a.vx = (player.x - a.x < 0) ? -1.0 : 1.0;
    a.vy = (player.y - a.y < 0) ? -1.0 : 1.0;
    a.y += a.vy;
    a.timer += 1;
    a.drawW -= 1;
    a.drawH -= 1;
    a.x += a.vx;
    if (a.x == player.x && a.y == player.y) {
        a.active = 0;
    }
    if (a.drawW <= 0 && a.drawH <= 0) {
        a.active = 0;
    }
}

void UpdateFade(Actor& a) {
    a.alpha -= 3;
    if (a.alpha <= 0) {
        a.active = 0;
    }
    // Counted by hand because the fade skips MotionStep and so keeps its position.
    a.timer += 1;
}

void UpdateFlash(Actor& a) {
    a.alpha -= 4;
    if (a.alpha <= 0) {
        a.alpha = 0;
        a.active = 0;
    }
    a.MotionStep();
    a.spin += 100.0;
}

void UpdateAfterimage(Actor& a) {
    // Only variant 0 fades, taking 50 updates from alpha 150. Other variants keep their alpha and
    // are not ended by this step.
    if (a.variant == 0) {
        a.alpha -= 3;
        if (a.alpha <= 0) {
            a.alpha = 0;
            a.active = 0;
        }
    }
    a.MotionStep();
}

void UpdateGameOverFigure(Actor& a) {
    // timer is still 0 on the first update, so the figure moves on to its second cell at once.
    // Five cells then repeat without end.
    if (a.timer % 10 == 0) {
        a.srcX += 64;
    }
    if (a.srcX >= 320) {
        a.srcX = 0;
    }
    a.MotionStep();
}

void UpdateEffect(Actor& a, const Player& player) {
    switch (a.kind) {
        case kActorRing: UpdateRing(a); break;
        case kActorSpark:
        case kActorTinySpark:
            // Moving first makes timer 1 at the first cell check; at 0 the check would skip the
            // first cell immediately. The explosion relies on the same order.
            a.MotionStep();
            SparkCells(a);
            break;
        case kActorExplosion:
            a.MotionStep();
            ExplosionCells(a);
            break;
        case kActorShrinkingDot:
        case kActorPlayerDot: UpdateShrinkingDot(a, player); break;
        case kActorStageFade: UpdateFade(a); break;
        case kActorHomingDot: UpdateHomingDot(a, player); break;
        case kActorSpinningFlash: UpdateFlash(a); break;
        case kActorAfterimage: UpdateAfterimage(a); break;
        case kActorGameOverFigure: UpdateGameOverFigure(a); break;
        default: break;
    }
}

}  // namespace

Actor::Actor()
    : peers{},
      variant(0),
      parent(0),
      slot(0),
      x(500.0),
      y(300.0),
      drawW(64),
      drawH(64),
      vx(0.0),
      vy(1.0),
      ax(0.0),
      ay(0.0),
      active(0),
      timer(0),
      spin(0.0),
      kind(1),
      srcH(64),
      srcW(64),
      srcX(0),
      srcY(0),
      alpha(255),
      settled(0),
      leaving(0),
      spin2(0),
      spin3(0) {}

void SpawnActor(double x, double y, std::int32_t kind, std::int32_t arg1, std::int32_t arg2) {
    if (!HasInitialiser(kind)) {
        return;
    }
    // Kinds below kActorReservedKind stop searching at kActorReservedFirstSlot, which keeps the
    // slots from there on for the other kinds, however crowded the pool is. Without a free slot
    // the spawn is silently dropped.
    const int end = (kind < kActorReservedKind) ? kActorReservedFirstSlot : kActorPoolSize;
    const int slot = FirstFreeSlot(ActorTable, SlotHints.actors, end);
    if (slot >= 0) {
        RunInitialiser(*ActorTable[slot], x, y, kind, arg1, arg2);
    }
}

void Actor::CheckBounds() {
    if (Outside(x, y, -100.0, 900.0, -100.0, 700.0)) {
        active = 0;
    }
    // The wider box replaces the verdict of the common one: at x = 1000 the test above clears
    // active, and this restores it. active becomes 1 here whatever cleared it before, so these
    // special cases must follow the common test.
    if (kind == 107) {
        active = 1;
        if (Outside(x, y, -400.0, 1200.0, -100.0, 700.0)) {
            active = 0;
        }
    }
    if (kind == kActorCutInStreak) {
        active = 1;
        if (Outside(x, y, -400.0, 1600.0, -400.0, 1200.0)) {
            active = 0;
        }
    }
}

void Actor::MotionStep() {
    ApplyMotion(*this);
    timer += 1;
}

void Actor::SetLook(const ActorLook& look) {
    drawW = look.drawW;
    drawH = look.drawH;
    srcX = look.srcX;
    srcY = look.srcY;
    srcW = look.srcW;
    srcH = look.srcH;
    alpha = look.alpha;
}

// newKind must be 1 to 11, since it indexes the table unchecked; RunInitialiser makes sure of
// that. The common values are set first so that the cases below can override them.
void Actor::InitEffect(double atX, double atY, std::int32_t newKind, std::int32_t arg1,
                       std::int32_t arg2) {
    const EffectStart& s = kEffectStarts[newKind];
    variant = arg1;
    parent = arg2;
    kind = newKind;
    active = 1;
    timer = 0;
    x = atX;
    y = atY;
    vx = vy = ax = ay = 0.0;
    SetLook(s.look);
    if (s.setsSpin) {
        spin = s.spin;
    }
    switch (newKind) {
        case kActorRing:
            // Cleared because the slot may still hold another ring's angles; only variants 2 and 3
            // set their own.
            spin2 = 0;
            spin3 = 0;
            if (variant == 2) {
                spin = 20000.0;
                spin2 = 10000;
                spin3 = 15000;
            } else if (variant == 3) {
                spin = 25000.0;
                spin2 = 20000;
                spin3 = 0;
            }
            break;
        case kActorSpark:
            // Gives -1, 0 or 1 on each axis, so a spark may also get no speed at all.
            vx = static_cast<double>(std::rand() % 3 - 1);
            vy = static_cast<double>(std::rand() % 3 - 1);
            break;
        case kActorExplosion:
            vy = 0.1;
            if (variant == 2) {
                // Only the drawn size grows; the cells cut from the sheet stay the same.
                drawW = drawH = 256;
            }
            break;
        case kActorTinySpark:
            vx = static_cast<double>(std::rand() % 5 - 2);
            vy = static_cast<double>(std::rand() % 5 - 2);
            break;
        case kActorShrinkingDot:
        case kActorPlayerDot:
            // Scatter(64) shifts each axis by -32 to 31, and the homing dot's Scatter(128) by -64
            // to 63.
            x = atX + Scatter(64);
            y = atY + Scatter(64);
            break;
        case kActorHomingDot:
            x = atX + Scatter(128);
            y = atY + Scatter(128);
            break;
        case kActorAfterimage:
            // Replaces the whole look from the table. Alpha stays at 50, as UpdateAfterimage fades
            // variant 0 only.
            if (variant == 2) {
                drawW = 160;
                drawH = 384;
                srcX = 64;
                srcY = 128;
                srcW = 160;
                srcH = 384;
                alpha = 50;
                vy = 5.0;
                ay = -0.3;
            }
            break;
        case kActorGameOverFigure: vy = 0.5; break;
        default: break;
    }
}

// Menu kinds 101 to 110 have no case here and pass through unchanged.
void Actor::UpdateStageKind(const Player& player) {
    if (IsEffectKind(kind)) {
        UpdateEffect(*this, player);
        return;
    }
    switch (kind) {
        case kActorTitlePart1:
        case kActorTitlePart2:
        case kActorTitlePart3:
        case kActorTitlePart4: UpdateTitlePart(); break;
        case kActorFallingStreak:
        case kActorBlankStreak: UpdateFalling(); break;
        case kActorCutIn: UpdateCutIn(); break;
        case kActorCutInStreak: UpdateCutInStreak(); break;
        case kActorCaption: UpdateCaption(); break;
        default: break;
    }
}
