// The select screen's actor kinds 101 to 110: each fades or slides in by
// itself and stops at its target; the screen sends it out through leaving.
#include "common/numeric.h"
#include "stage/actor.h"

namespace {

// Subtracted from a kind to find its row in kMenuLooks, so 106 reads row 5. The rows must stay in
// kind order without gaps.
constexpr std::int32_t kMenuKindFirst = 101;
constexpr std::int32_t kMenuKindCount = 10;
constexpr std::int32_t kKindOverlayIn = 101;
constexpr std::int32_t kKindOverlayOut = 102;
constexpr std::int32_t kKindFade = 103;
constexpr std::int32_t kKindBackdrop = 104;
constexpr std::int32_t kKindPanel = 105;
constexpr std::int32_t kKindPortrait = 106;
constexpr std::int32_t kKindBand = 107;
constexpr std::int32_t kKindNamePlate = 108;
constexpr std::int32_t kKindNameBanner = 109;
constexpr std::int32_t kKindFallingStrip = 110;

// pi/2 as the record holds it; drawn truncated to an angle of 1 unit.
constexpr double kMenuSpin = kHalfPi;

// The portrait stops sliding left here.
constexpr double kPortraitStopX = 544.0;

// Indexed by kind - 101: the look of variant 0 (the name pictures take
// their source row from the character).
constexpr ActorLook kMenuLooks[kMenuKindCount] = {
    {800, 600, 0, 0, 800, 600, 0},     // 101 overlay fading in
    {800, 600, 0, 0, 800, 600, 255},   // 102 overlay fading out
    {800, 600, 0, 0, 800, 600, 0},     // 103 closing fade
    {800, 600, 0, 0, 800, 600, 50},    // 104 backdrop
    {255, 95, 0, 0, 255, 95, 0},       // 105 upper panel
    {512, 512, 0, 0, 512, 512, 0},     // 106 portrait
    {-800, -32, 0, 0, 800, 32, 0},     // 107 band turned by half a turn
    {255, 63, 0, 0, 255, 63, 0},       // 108 name plate
    {513, 63, 0, 0, 513, 63, 0},       // 109 name banner
    {64, 300, 0, 64, 64, 300, 0},      // 110 falling strip
};
// Variant 1 of kind 105, cut from the picture directly below the 95 rows of the upper panel.
constexpr ActorLook kLowerPanel = {400, 95, 0, 95, 400, 95, 0};
constexpr ActorLook kLeftwardBand = {800, 32, 0, 0, 800, 32, 0};

// Resets the state all the kinds share but not the look or the velocity. An Init method must add
// the look, and also the velocity if its update calls MotionStep, or the values of the slot's last
// actor stay in force.
void Begin(Actor& actor, double x, double y, std::int32_t kind, std::int32_t variant) {
    actor.variant = variant;
    actor.settled = 0;
    actor.leaving = 0;
    actor.x = x;
    actor.y = y;
    actor.kind = kind;
    actor.active = 1;
    actor.timer = 0;
    actor.spin = kMenuSpin;
}

// The kind indexes the table unchecked, so it has to be one of 101 to 110.
void BeginWithLook(Actor& actor, double x, double y, std::int32_t kind, std::int32_t variant) {
    Begin(actor, x, y, kind, variant);
    actor.SetLook(kMenuLooks[kind - kMenuKindFirst]);
}

// Clears the acceleration as well, so nothing left in the slot can bend the steady drift.
void SetVelocity(Actor& actor, double vx, double vy) {
    actor.vx = vx;
    actor.vy = vy;
    actor.ax = 0;
    actor.ay = 0;
}

// Climbs by step until target, then settles for good. With step 6 the backdrop goes from 50 to 158
// in 18 updates and is cut back to 155. Once settled is 1 the alpha is not raised again, which
// lets a later fade-out bring it down.
void FadeIn(Actor& actor, std::int32_t target, std::int32_t step) {
    if (actor.settled == 0) {
        actor.alpha += step;
    }
    if (actor.alpha >= target) {
        actor.alpha = target;
        actor.settled = 1;
    }
}

// 103, 104, 105, 107: the alpha keeps falling while leaving; they never end
// by themselves.
void FadeInOrLeave(Actor& actor, std::int32_t target) {
    FadeIn(actor, target, 6);
    if (actor.leaving == 1) {
        actor.alpha -= 6;
    }
}

// The fade alone decides when the portrait settles: 32 steps of 8 pass 255, and in that time it
// slides 192 to the left. Started at x 736 it reaches 544 exactly then; started further right it
// would settle short of the stop.
void UpdatePortrait(Actor& actor) {
    if (actor.settled == 0 && actor.leaving == 0) {
        actor.x -= 6;
        actor.alpha += 8;
        if (actor.x < kPortraitStopX) {
            actor.x = kPortraitStopX;
        }
        if (actor.alpha >= 255) {
            actor.alpha = 255;
            actor.settled = 1;
        }
    }
    // Works in the middle of the entry too, since the entry branch needs leaving to be 0. From 255
    // the alpha drops below 0 on the 32nd update, which frees the slot.
    if (actor.leaving == 1) {
        actor.x += 6;
        actor.alpha -= 8;
        if (actor.alpha < 0) {
            actor.active = 0;
        }
    }
    actor.timer += 1;
}

// The portrait's fade without the slide, so plate, banner and portrait take the same 32 updates in
// or out.
void UpdateNamePicture(Actor& actor) {
    if (actor.settled == 0 && actor.leaving == 0) {
        actor.alpha += 8;
        if (actor.alpha >= 255) {
            actor.alpha = 255;
            actor.settled = 1;
        }
    }
    if (actor.leaving == 1) {
        actor.alpha -= 8;
        if (actor.alpha < 0) {
            actor.active = 0;
        }
    }
}

// With the timer rising by one per update, 31 steps of 6 lift the alpha to 186, it holds until
// 120, and 61 steps of 3 bring it down to 3 when t = 180 ends the strip. Changing a step or a
// limit alone upsets this balance.
void UpdateFallingStrip(Actor& actor) {
    const std::int32_t t = actor.timer;
    if (t <= 30) {
        actor.alpha += 6;
    }
    if (t >= 120) {
        actor.alpha -= 3;
    }
    if (t >= 180) {
        actor.active = 0;
    }
    actor.MotionStep();
    actor.spin += 100.0;
}

}  // namespace

void Actor::InitMenuOverlayIn(double atX, double atY, std::int32_t newVariant) {
    BeginWithLook(*this, atX, atY, kKindOverlayIn, newVariant);
}

// Starts opaque and frees its own slot when clear, unlike the overlay fading in, which stays
// active at 255.
void Actor::InitMenuOverlayOut(double atX, double atY, std::int32_t newVariant) {
    BeginWithLook(*this, atX, atY, kKindOverlayOut, newVariant);
}

void Actor::InitMenuFade(double atX, double atY, std::int32_t newVariant) {
    BeginWithLook(*this, atX, atY, kKindFade, newVariant);
}

void Actor::InitMenuBackdrop(double atX, double atY, std::int32_t newVariant) {
    BeginWithLook(*this, atX, atY, kKindBackdrop, newVariant);
}

// Only the two layouts exist; another variant keeps the size and source
// rectangle the record held.
void Actor::InitMenuPanel(double atX, double atY, std::int32_t newVariant) {
    Begin(*this, atX, atY, kKindPanel, newVariant);
    if (newVariant == 0) {
        SetLook(kMenuLooks[kKindPanel - kMenuKindFirst]);
    } else if (newVariant == 1) {
        SetLook(kLowerPanel);
    } else {
        // Without a look the old alpha would remain, so it is cleared here for the fade to start
        // from nothing.
        alpha = 0;
    }
}

void Actor::InitMenuPortrait(double atX, double atY, std::int32_t newVariant) {
    BeginWithLook(*this, atX, atY, kKindPortrait, newVariant);
}

// Variant 0 scrolls right, drawn turned by half a turn; any other leftwards.
void Actor::InitMenuBand(double atX, double atY, std::int32_t newVariant) {
    Begin(*this, atX, atY, kKindBand, newVariant);
    if (newVariant == 0) {
        SetLook(kMenuLooks[kKindBand - kMenuKindFirst]);
        SetVelocity(*this, 1.0, 0);
    } else {
        SetLook(kLeftwardBand);
        SetVelocity(*this, -1.0, 0);
    }
}

// Variants count from 1 and the rows lie 64 apart though the picture is 63 high: variant 3 reads
// from row 128. The row is written last because the look carries a srcY of its own.
void Actor::InitMenuNamePlate(double atX, double atY, std::int32_t newVariant) {
    BeginWithLook(*this, atX, atY, kKindNamePlate, newVariant);
    srcY = (newVariant - 1) * 64;
}

void Actor::InitMenuNameBanner(double atX, double atY, std::int32_t newVariant) {
    BeginWithLook(*this, atX, atY, kKindNameBanner, newVariant);
    srcY = (newVariant - 1) * 64;
}

void Actor::InitMenuFallingStrip(double atX, double atY, std::int32_t newVariant) {
    BeginWithLook(*this, atX, atY, kKindFallingStrip, newVariant);
    SetVelocity(*this, 0, 1.0);
}

// Advances one menu actor by one update; a kind outside 101 to 110 is left untouched.
void Actor::UpdateMenuKind() {
    switch (kind) {
        case kKindOverlayIn:
            // From 0 this takes 43 updates, the last one cut from 258 to 255.
            alpha += 6;
            if (alpha >= 255) {
                alpha = 255;
            }
            break;
        case kKindOverlayOut:
            alpha -= 6;
            if (alpha <= 0) {
                alpha = 0;
                active = 0;
            }
            break;
        case kKindFade:
            FadeInOrLeave(*this, 255);
            break;
        case kKindBackdrop:
            FadeInOrLeave(*this, 155);
            timer += 1;
            break;
        case kKindPanel:
            FadeInOrLeave(*this, 255);
            timer += 1;
            break;
        case kKindPortrait:
            UpdatePortrait(*this);
            break;
        case kKindBand:
            FadeInOrLeave(*this, 155);
            // Runs whatever the fade is doing, so the band goes on scrolling while settled and
            // while leaving.
            MotionStep();
            break;
        case kKindNamePlate:
        case kKindNameBanner:
            UpdateNamePicture(*this);
            break;
        case kKindFallingStrip:
            UpdateFallingStrip(*this);
            break;
        default:
            break;
    }
}
