// The scripted pictures of the stage: the title parts, the falling streaks
// and the cut-in that sweeps over the field with its streaks and caption.
#include <initializer_list>

#include "common/numeric.h"
#include "stage/actor.h"

namespace {

constexpr double kRightAngleSpin = kHalfPi;
// Drawn angles count 65536 to a full turn, which makes 32768 half a turn and 16384 a quarter.
constexpr double kHalfTurn = 32768.0;
constexpr double kQuarterTurn = 16384.0;

struct EventStart {
    std::int32_t kind;
    ActorLook look;
    double vy;
    double spin;
};

// The seven numbers after the kind fill the nested look without braces of their own, and the last
// two are vy and spin. A field added to or taken from ActorLook would shift the values behind it.
constexpr EventStart kEventStarts[] = {
    {kActorTitlePart1, 200, 40, 0, 0, 200, 40, 0, 0.001, kRightAngleSpin},
    {kActorTitlePart2, 450, 50, 0, 0, 450, 50, 0, 0.001, kRightAngleSpin},
    {kActorTitlePart3, 450, 60, 0, 0, 450, 60, 0, 0.001, kRightAngleSpin},
    {kActorTitlePart4, 450, 60, 0, 60, 450, 60, 0, 0.001, kRightAngleSpin},
    {kActorFallingStreak, 16, 32, 256, 0, 32, 64, 100, 3.0, kHalfTurn},
    {kActorBlankStreak, 0, 0, 0, 0, 0, 0, 255, 4.0, kRightAngleSpin},
};

const EventStart* EventStartOf(std::int32_t kind) {
    for (const EventStart& s : kEventStarts) {
        if (s.kind == kind) {
            return &s;
        }
    }
    return nullptr;
}

// Everything the title parts and falling streaks set; variant and parent
// keep what the slot held.
void StartEvent(Actor& a, double x, double y, const EventStart& s) {
    a.kind = s.kind;
    a.active = 1;
    a.timer = 0;
    a.x = x;
    a.y = y;
    a.vx = a.ax = a.ay = 0.0;
    a.vy = s.vy;
    a.SetLook(s.look);
    a.spin = s.spin;
}

// Resets only kind, timer and motion; the caller still has to set position, size, source, alpha
// and spin.
void StartMoving(Actor& a, std::int32_t kind) {
    a.kind = kind;
    a.active = 1;
    a.timer = 0;
    a.vx = a.vy = a.ax = a.ay = 0.0;
}

bool IsBossCutIn(std::int32_t variant) { return variant == 4 || variant == 5; }

void SetSource(Actor& a, std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh) {
    a.srcX = sx;
    a.srcY = sy;
    a.srcW = sw;
    a.srcH = sh;
}

}  // namespace

// A kind missing from the table leaves the slot as it was, active flag included.
void Actor::InitTitlePart(double atX, double atY, std::int32_t newKind) {
    if (const EventStart* s = EventStartOf(newKind)) {
        StartEvent(*this, atX, atY, *s);
    }
}

void Actor::InitFalling(double atX, double atY, std::int32_t newKind) {
    if (const EventStart* s = EventStartOf(newKind)) {
        StartEvent(*this, atX, atY, *s);
    }
}

// y carries the character (1 to 3) or the final boss's cut-in (4, 5).
void Actor::InitCutIn(double atX, double atY) {
    StartMoving(*this, kActorCutIn);
    variant = parent = TruncToInt(atY);
    alpha = 150;
    spin = kRightAngleSpin;
    // Both forms are drawn at four times their cell: 96 by 96 becomes 384 by 384, and 96 by 128
    // becomes 384 by 512.
    if (IsBossCutIn(variant)) {
        x = 300.0;
        y = 400.0;
        drawW = drawH = 384;
        SetSource(*this, 0, 0, 96, 96);
        vy = -0.5;
    } else {
        x = atX;
        y = 300.0;
        drawW = 384;
        drawH = 512;
        SetSource(*this, 0, 384, 96, 128);
        vy = 0.5;
    }
}

// code picks the band: positive ones run right along y 500, negative ones
// down along x 700; cutInSlot is the slot whose alpha the band follows.
void Actor::InitCutInStreak(double code, double cutInSlot) {
    StartMoving(*this, kActorCutInStreak);
    alpha = 1;
    parent = TruncToInt(cutInSlot);
    drawW = 400;
    drawH = 64;
    SetSource(*this, 0, 0, 800, 128);
    spin = kRightAngleSpin;
    const std::int32_t band = TruncToInt(code);
    if (band >= 1 && band <= 3) {
        // Bands 1, 2 and 3 start centred at -399, 0 and 400. Each is 400 long, so together they
        // form one unbroken strip.
        x = (band == 1) ? -399.0 : (band - 2) * 400.0;
        y = 500.0;
        vx = 6.0;
    } else if (band <= -1 && band >= -3) {
        x = 700.0;
        y = (band == -1) ? -399.0 : (-band - 2) * 400.0;
        vy = 6.0;
        // Turned a quarter so that the 400-pixel length lies along the downward path.
        spin = kQuarterTurn;
    }
}

// x and y both carry the cut-in's variant.
void Actor::InitCaption(double atX, double atY) {
    StartMoving(*this, kActorCaption);
    variant = TruncToInt(atX);
    x = 600.0;
    if (IsBossCutIn(variant)) {
        y = 400.0;
        vy = 1.0;
    } else {
        y = 200.0;
        vy = -1.0;
    }
    drawW = 400;
    drawH = 32;
    // One 64-pixel row per variant: 1 reads from y 128, 2 from 192 and 5 from 384.
    SetSource(*this, 0, TruncToInt((atY - 1.0) * 64.0 + 128.0), 800, 64);
    alpha = 255;
    spin = kRightAngleSpin;
}

void Actor::UpdateTitlePart() {
    const std::int32_t t = timer;
    // Timers 0 to 30 add 6 in 31 steps, 186 in all; timers 120 to 180 take off 3 in 61 steps, 183.
    // A part starting at 0 thus ends at 3 and never goes negative.
    if (t <= 30) {
        alpha += 6;
    }
    if (t >= 120) {
        alpha -= 3;
    }
    if (t >= 180) {
        active = 0;
    }
    MotionStep();
}

void Actor::UpdateFalling() { MotionStep(); }

void Actor::UpdateCutIn() {
    const std::int32_t t = timer;
    // From 150 this takes 50 steps, so alpha reaches 0 and the slot is released at timer 169.
    if (t >= 120) {
        alpha -= 3;
    }
    if (alpha <= 0) {
        active = 0;
    }
    if (t == 0) {
        SpawnActor(variant, parent, kActorCaption, 0, slot);
        for (double band : {2.0, -2.0, 3.0, -3.0}) {
            SpawnActor(band, slot, kActorCutInStreak, 0, slot);
        }
    }
    // Also true at timer 0, which completes the strips begun above. At 6 pixels a frame a band
    // travels 396 in 66 frames, 4 short of its length, so the next one follows without a gap.
    if (t % 66 == 0) {
        SpawnActor(1.0, slot, kActorCutInStreak, 0, slot);
        SpawnActor(-1.0, slot, kActorCutInStreak, 0, slot);
    }
    MotionStep();
}

void Actor::UpdateCutInStreak() {
    // The copy must precede the test below: a streak starts with alpha 1 and would otherwise end
    // on its first update. It ends once the cut-in is down to 9, before that slot is released.
    if (parent >= 0 && parent < kActorPoolSize && peers[parent] != nullptr) {
        alpha = peers[parent]->alpha;
    }
    if (alpha <= 10) {
        active = 0;
    }
    MotionStep();
}

void Actor::UpdateCaption() {
    // Until then the caption drifts one pixel a frame, down for the boss and up for a character;
    // afterwards it slides out sideways, right or left respectively.
    if (timer >= 120) {
        vy = 0.0;
        vx = IsBossCutIn(variant) ? 6.0 : -6.0;
    }
    MotionStep();
}
