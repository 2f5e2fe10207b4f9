// Where the records of different families meet, once per frame, between
// the timelines and the update pass.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "stage/free_slots.h"
#include "stage/stage_scene.h"

namespace {

// Edges touch (<=), and each half size drops the remainder of the sum:
// sizes 16 and 17 give 16.
template <typename A, typename B>
bool Overlap(const A& a, const B& b) {
    const std::int32_t hx = (a.hitW + b.hitW) / 2;
    const std::int32_t hy = (a.hitH + b.hitH) / 2;
    return std::fabs(a.x - b.x) <= hx && std::fabs(a.y - b.y) <= hy;
}

bool CanBeHit(const Player& player) {
    return player.active != 0 && player.invincibleFrames == 0 && player.appearFrames >= 10;
}

void ApplyItem(Player& player, StageStatus& status, std::int32_t itemKind) {
    switch (itemKind) {
        case 1:
            if (player.powerLevel < 5) {
                player.powerLevel += 1;
            }
            break;
        case 2:
            status.timeLeft += 30.0;
            break;
        case 3:
            status.timeLeft += 10.0;
            break;
        case 4:
            if (player.characterType >= 1 && player.characterType <= 3) {
                SpawnGuard(player.x, player.y, player.characterType, 0);
            }
            break;
        case 5:
            player.speedX += 1.0;
            player.speedY += 1.0;
            break;
        default:
            break;
    }
}

// A coarse grid over the field and a margin round it, each cell the set of
// slots of one pool entered there. Positions beyond the grid fall into its
// edge cells, so boxes out there still meet. A record entered with a reach
// and a box looked up with another share a cell whenever their centres lie
// within the two reaches of each other: each record is entered a pixel
// wider, far more than rounding moves a position near the field. A pass
// enters the records it tests against, looks up each record it tests, and
// runs the box test on the slots it finds there in rising order, as a loop
// over every slot would meet them.
template <int N>
class CellGrid {
public:
    static constexpr int kWords = (N + 63) / 64;
    struct Slots {
        std::uint64_t words[kWords] = {};
    };

    // A position that is not finite overlaps nothing, so it is not entered
    // and finds nothing.
    void Enter(int slot, double x, double y, double reachX, double reachY) {
        if (!std::isfinite(x) || !std::isfinite(y)) {
            return;
        }
        const double left = x - reachX - 1.0;
        const double right = x + reachX + 1.0;
        const double top = y - reachY - 1.0;
        const double bottom = y + reachY + 1.0;
        entered_ = Box{std::min(entered_.left, left), std::max(entered_.right, right), std::min(entered_.top, top),
                       std::max(entered_.bottom, bottom)};
        const Span columns = Columns(left, right);
        const Span rows = Rows(top, bottom);
        for (int r = rows.first; r <= rows.last; ++r) {
            for (int c = columns.first; c <= columns.last; ++c) {
                cells_[r][c].words[slot / 64] |= std::uint64_t{1} << (slot % 64);
            }
        }
    }

    Slots Near(double x, double y, double reachX, double reachY) const {
        Slots near;
        if (!std::isfinite(x) || !std::isfinite(y) || !entered_.Meets(x - reachX, x + reachX, y - reachY, y + reachY)) {
            return near;
        }
        const Span columns = Columns(x - reachX, x + reachX);
        const Span rows = Rows(y - reachY, y + reachY);
        for (int r = rows.first; r <= rows.last; ++r) {
            for (int c = columns.first; c <= columns.last; ++c) {
                for (int w = 0; w < kWords; ++w) {
                    near.words[w] |= cells_[r][c].words[w];
                }
            }
        }
        return near;
    }

    // The slots entered in the cell of one point.
    Slots At(double x, double y) const {
        if (!std::isfinite(x) || !std::isfinite(y) || !entered_.Meets(x, x, y, y)) {
            return Slots{};
        }
        return cells_[Index((y - kTop) / kCell, kRows)][Index((x - kLeft) / kCell, kColumns)];
    }

    // The lowest slot of slots for which test holds, or -1.
    template <typename Test>
    static int First(const Slots& slots, Test test) {
        for (int w = 0; w < kWords; ++w) {
            for (std::uint64_t bits = slots.words[w]; bits != 0; bits &= bits - 1) {
                const int slot = w * 64 + std::countr_zero(bits);
                if (test(slot)) {
                    return slot;
                }
            }
        }
        return -1;
    }

private:
    static constexpr double kCell = 64.0;
    static constexpr double kLeft = 128.0;
    static constexpr double kTop = -192.0;
    static constexpr int kColumns = 14;  // to x 1024
    static constexpr int kRows = 16;     // to y 832

    struct Span {
        int first;
        int last;
    };
    // What the entered records cover, as they were entered, pixel and all:
    // a look-up that misses it finds nothing without reading a cell.
    struct Box {
        double left;
        double right;
        double top;
        double bottom;
        bool Meets(double fromX, double toX, double fromY, double toY) const {
            return toX >= left && fromX <= right && toY >= top && fromY <= bottom;
        }
    };
    // Positions are finite here, so clamping first keeps the conversion in
    // range.
    static int Index(double cells, int count) {
        return static_cast<int>(std::min(std::max(cells, 0.0), count - 0.5));
    }
    static Span Columns(double from, double to) {
        return {Index((from - kLeft) / kCell, kColumns), Index((to - kLeft) / kCell, kColumns)};
    }
    static Span Rows(double from, double to) {
        return {Index((from - kTop) / kCell, kRows), Index((to - kTop) / kCell, kRows)};
    }

    static constexpr double kNowhere = std::numeric_limits<double>::infinity();
    Slots cells_[kRows][kColumns] = {};
    Box entered_{kNowhere, -kNowhere, kNowhere, -kNowhere};
};

// How far apart two centres may lie on one axis for sizes a and b, as the
// box test rounds it; with the largest size of a pool for b it bounds every
// record of that pool.
double Reach(std::int32_t a, std::int32_t b) { return static_cast<double>((std::int64_t{a} + b) / 2); }

// The widest and the tallest hit box among some records.
struct HitBox {
    bool any = false;  // no record, no size
    std::int32_t w = 0;
    std::int32_t h = 0;

    template <typename R>
    void Include(const R& r) {
        w = any ? std::max(w, r.hitW) : r.hitW;
        h = any ? std::max(h, r.hitH) : r.hitH;
        any = true;
    }
};

template <typename R, int N>
HitBox LargestLive(const R (&pool)[N]) {
    HitBox largest;
    for (const R& r : pool) {
        if (r.active != 0) {
            largest.Include(r);
        }
    }
    return largest;
}

template <typename R, int N>
bool AnyLive(const R (&pool)[N]) {
    for (const R& r : pool) {
        if (r.active != 0) {
            return true;
        }
    }
    return false;
}

// Each shot hits the first enemy in slot order that it overlaps. The
// enemies are entered once, at their centres: a hit moves and resizes no
// enemy and adds none (a kill spawns items, bullets and actors), it only
// takes one away, and a killed enemy still in its cell is passed over as
// inactive. Shots, which a hit can add (a kind-8 burst), are read as they
// stand, each looked up with its own size and the largest enemy's.
void ShotsOnEnemies(PlayerShot (&shots)[kPlayerShotPoolSize], Enemy (&enemies)[kEnemyPoolSize]) {
    CellGrid<kEnemyPoolSize> grid;
    HitBox largest;
    for (int e = 0; e < kEnemyPoolSize; ++e) {
        if (enemies[e].active != 0) {
            grid.Enter(e, enemies[e].x, enemies[e].y, 0.0, 0.0);
            largest.Include(enemies[e]);
        }
    }
    if (!largest.any) {
        return;
    }
    for (int i = 0; i < kPlayerShotPoolSize; ++i) {
        PlayerShot& shot = shots[i];
        if (shot.active == 0) {
            continue;
        }
        const auto near = grid.Near(shot.x, shot.y, Reach(shot.hitW, largest.w), Reach(shot.hitH, largest.h));
        const int hit = grid.First(near, [&](int e) { return enemies[e].active != 0 && Overlap(shot, enemies[e]); });
        if (hit >= 0) {
            Enemy& enemy = enemies[hit];
            enemy.TakeDamage(shot.damage);
            NoteMaybeFreed(SlotHints.enemies, hit, enemy.active);
            shot.Hit(enemy.strength);
            NoteMaybeFreed(SlotHints.playerShots, i, shot.active);
        }
    }
}

// The first guard a bullet overlaps erases it, so the guards after it meet
// an inactive bullet. Nothing in this pass moves, resizes or adds a guard
// or a bullet, so the guards are entered once, each over the cells where a
// bullet can overlap it.
void GuardBullets(EnemyBullet (&bullets)[kEnemyBulletPoolSize], const Guard (&guards)[kGuardPoolSize],
                  StageStatus& status) {
    // The 21 guards first: with none live, the 301 bullets need not be
    // read.
    if (!AnyLive(guards)) {
        return;
    }
    const HitBox largest = LargestLive(bullets);
    if (!largest.any) {
        return;
    }
    CellGrid<kGuardPoolSize> grid;
    for (int g = 0; g < kGuardPoolSize; ++g) {
        if (guards[g].active != 0) {
            const Guard& guard = guards[g];
            grid.Enter(g, guard.x, guard.y, Reach(guard.hitW, largest.w), Reach(guard.hitH, largest.h));
        }
    }
    for (int b = 0; b < kEnemyBulletPoolSize; ++b) {
        EnemyBullet& bullet = bullets[b];
        if (bullet.active == 0) {
            continue;
        }
        const auto near = grid.At(bullet.x, bullet.y);
        if (grid.First(near, [&](int g) { return guards[g].active != 0 && Overlap(bullet, guards[g]); }) >= 0) {
            bullet.Erase();
            NoteMaybeFreed(SlotHints.enemyBullets, b, bullet.active);
            status.score += 50;
        }
    }
}

}  // namespace

// Each pass sees what the passes before it did: a hit makes the player
// invincible, a killed enemy is inactive, and records spawned into slots not
// yet scanned take part in the later scans.
void StageScene::ResolveCollisions() {
    for (Enemy& enemy : enemies) {
        if (enemy.active != 0 && CanBeHit(player) && Overlap(enemy, player)) {
            player.TakeHit();
            status.timeLeft -= 30.0;
        }
    }
    ShotsOnEnemies(playerShots, enemies);
    for (int i = 0; i < kEnemyBulletPoolSize; ++i) {
        EnemyBullet& bullet = enemyBullets[i];
        if (bullet.active != 0 && CanBeHit(player) && Overlap(bullet, player)) {
            player.TakeHit();
            bullet.Erase();
            NoteMaybeFreed(SlotHints.enemyBullets, i, bullet.active);
            status.timeLeft -= bullet.damage;
        }
    }
    for (int i = 0; i < kItemPoolSize; ++i) {
        Item& item = items[i];
        if (item.active != 0 && player.active != 0 && Overlap(item, player)) {
            ApplyItem(player, status, item.kind);
            item.Collect();
            NoteMaybeFreed(SlotHints.items, i, item.active);
        }
    }
    GuardBullets(enemyBullets, guards, status);
}
