/*
 * Runs guards from spawn to removal. SpawnGuard finds a free slot and hands it to an Init method,
 * which fills the record through Start from one row of kGuardStats; after that Update picks the
 * behaviour by kind. The mode field ties the steps together: Confine clamps a staying guard and
 * frees a leaving one that is far outside, while the burst field and the aura switch themselves to
 * leaving by timer and free their slot once faded out.
 */
#include "stage/guard.h"

#include <cmath>
#include <cstdlib>

#include "common/globals.h"
#include "stage/free_slots.h"
#include "stage/motion.h"
#include "stage/player.h"
#include "stage/player_shot.h"

namespace {

// The numbers each form of guard starts with.
struct GuardStats {
    std::int32_t mode;
    // Kept apart from the drawn size: an option is drawn 64 x 64 but its hit box is 32 x 32.
    std::int32_t hitW;
    std::int32_t hitH;
    std::int32_t drawW;
    std::int32_t drawH;
    std::int32_t srcX;
    std::int32_t srcY;
    std::int32_t srcW;
    std::int32_t srcH;
    std::int32_t alpha;
    double vy;
    double ay;
};

// Row numbers of kGuardStats, so both must keep the same order. Kind 5 needs two rows, which is
// why form is not simply kind.
enum GuardForm : int { kOptionForm = 0, kBurstFieldForm, kAuraForm, kEraserColumnForm };

constexpr GuardStats kGuardStats[4] = {
    {kGuardStaying, 32, 32, 64, 64, 0, 0, 64, 64, 255, 0.0, 0.0},
    {kGuardStaying, 400, 400, 512, 512, 0, 0, 512, 512, 0, 0.0, 0.0},
    {kGuardStaying, 64, 64, 256, 256, 126, 126, 258, 258, 1, 0.0, 0.0},
    // Invisible; it rises with the pillar shot fired beside it.
    {kGuardLeaving, 90, 384, 0, 0, 0, 0, 0, 0, 0, 5.0, -0.3},
};

// A quarter turn short of a full one in radians, taken as platform units:
// drawn as 4 of 65536, too slight to see.
constexpr double kStartSpin = 4.71238898038469;

constexpr std::int32_t kAuraArg = 0;
constexpr std::int32_t kOptionFirePeriod = 20;
constexpr double kOptionRadius = 100.0;
// Radians per frame, so a full circle takes about 628 frames.
constexpr double kOptionTurnRate = 0.01;

// Rewrites what the slot's last guard left, except spawnArg, which InitAura sets itself because
// only kind 5 reads it.
void Start(Guard& g, double x, double y, std::int32_t kind, GuardForm form) {
    const GuardStats& st = kGuardStats[form];
    g.active = 1;
    g.kind = kind;
    g.x = x;
    g.y = y;
    g.timer = 0;
    g.fireTimer = 0;
    g.spin = kStartSpin;
    g.mode = st.mode;
    g.hitW = st.hitW;
    g.hitH = st.hitH;
    g.drawW = st.drawW;
    g.drawH = st.drawH;
    g.srcX = st.srcX;
    g.srcY = st.srcY;
    g.srcW = st.srcW;
    g.srcH = st.srcH;
    g.alpha = st.alpha;
    g.vx = 0.0;
    g.vy = st.vy;
    g.ax = 0.0;
    g.ay = st.ay;
}

void MotionTail(Guard& g) {
    ApplyMotion(g);
    g.timer += 1;
}

}  // namespace

// An unknown kind leaves active at 0, so the slot found stays free for the next request.
void SpawnGuard(double x, double y, std::int32_t kind, std::int32_t spawnArg) {
    const int slot = FirstFreeSlot(GuardTable, SlotHints.guards, kGuardPoolSize);
    if (slot >= 0) {
        Guard& g = *GuardTable[slot];
        switch (kind) {
        case 1:
        case 2:
        case 3:
            g.InitOption(x, y, kind);
            break;
        case 4:
            g.InitBurstField(x, y);
            break;
        case 5:
            g.InitAura(x, y, spawnArg);
            break;
        default:
            break;
        }
    }
}

void Guard::InitOption(double atX, double atY, std::int32_t optionKind) {
    Start(*this, atX, atY, optionKind, kOptionForm);
}

void Guard::InitBurstField(double atX, double atY) {
    Start(*this, atX, atY, 4, kBurstFieldForm);
}

void Guard::InitAura(double atX, double atY, std::int32_t arg) {
    Start(*this, atX, atY, 5, arg == kAuraArg ? kAuraForm : kEraserColumnForm);
    spawnArg = arg;
}

void Guard::Update(const Player& player) {
    switch (kind) {
    case 1:
    case 2:
    case 3:
        UpdateOption(player);
        break;
    case 4:
        UpdateBurstField();
        break;
    case 5:
        UpdateAura(player);
        break;
    default:
        break;
    }
}

// Fires from where it stands, then moves onto its circle round the player.
void Guard::UpdateOption(const Player& player) {
    const std::int32_t t = timer;
    if (fireTimer == 0) {
        SpawnPlayerShot(x, y, 4, 0.0, 0.0);
        // Counted down in this same update, so 20 becomes 19 at once and shots leave on updates 0,
        // 20, 40 and so on.
        fireTimer += kOptionFirePeriod;
    }
    if (fireTimer > 0) {
        fireTimer -= 1;
    }
    // Worked out afresh from the player each time, so a clamp by Confine never builds up. At t = 0
    // the option sits 100 below the player.
    x = player.x + kOptionRadius * std::sin(kOptionTurnRate * t);
    y = player.y + kOptionRadius * std::cos(kOptionTurnRate * t);
    if (t % 10 == 0) {
        srcX += 64;
        if (srcX >= 256) {
            srcX = 0;
        }
    }
    MotionTail(*this);
}

// Fades in, holds, fades out, scattering blasts over a 500 x 600 box.
void Guard::UpdateBurstField() {
    if (mode == kGuardStaying) {
        alpha += 1;
        // Full at 50 after 50 updates. Leaving begins at timer 60, and another 50 updates bring
        // alpha to 0 at timer 110.
        if (alpha > 50) {
            alpha = 50;
        }
    } else if (mode == kGuardLeaving) {
        alpha -= 1;
        if (alpha <= 0) {
            active = 0;
        }
    }
    if (timer % 2 == 0) {
        // Drawn into locals because C++ leaves the order of evaluating call arguments open; this
        // way the first number always goes to x.
        const int r1 = std::rand();
        const int r2 = std::rand();
        SpawnPlayerShot(x + (r1 % 500 - 250), y + (r2 % 600 - 300), 10, 2.0, 0.0);
    }
    if (timer == 0) {
        SoundRequest[12] = 1;
    }
    if (timer >= 60) {
        mode = kGuardLeaving;
    }
    spin += 500.0;
    timer += 1;
}

// The aura rides on the player and rains plain kind-10 shots below it; the
// eraser column only moves.
void Guard::UpdateAura(const Player& player) {
    // The column skips all of this: it starts as leaving, sinks about 39 units while vy falls from
    // 5, then climbs until Confine removes it above y -100.
    if (spawnArg == kAuraArg) {
        if (mode == kGuardStaying) {
            alpha += 2;
            if (alpha > 100) {
                alpha = 100;
            }
        } else if (mode == kGuardLeaving) {
            alpha -= 2;
            if (alpha <= 0) {
                active = 0;
            }
        }
        if (timer % 2 != 0) {
            const int r1 = std::rand();
            const int r2 = std::rand();
            // Offsets run from -250 to 249 across and from 0 to 127 downwards.
            SpawnPlayerShot(x + (r1 % 500 - 250), y + (r2 & 127), 10, 0.0, 0.0);
        }
        if (timer >= 120) {
            mode = kGuardLeaving;
        }
        spin += 500.0;
        x = player.x;
        y = player.y;
    }
    MotionTail(*this);
}

// Options can be pushed outside by their circle: with the player at x 780, one at 880 is put back
// to 790 and fires its next shot from there.
void Guard::Confine() {
    if (mode == kGuardStaying) {
        // The player's field, bounds included.
        if (x >= 790.0) {
            x = 790.0;
        }
        if (x <= 290.0) {
            x = 290.0;
        }
        if (y >= 590.0) {
            y = 590.0;
        }
        if (y <= 10.0) {
            y = 10.0;
        }
    } else if (mode == kGuardLeaving) {
        if (x < -100.0 || x > 900.0 || y < -100.0 || y > 700.0) {
            active = 0;
        }
    }
}
