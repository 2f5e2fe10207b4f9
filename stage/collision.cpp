// Where the records of different families meet, once per frame, between
// the timelines and the update pass.
#include <algorithm>
#include <cmath>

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

// One family's live records as a pass sees them, in order of x, so that a
// record only tests the ones near it. A hit may change the stage (kills,
// spawns), so the pass gathers them again after every hit.
template <int N>
struct Targets {
    struct Entry {
        double x;
        double y;
        std::int32_t hitW;
        std::int32_t hitH;
        int slot;
    };
    Entry entries[N];
    int count = 0;
    std::int32_t widest = 0;
};

// Records off in the non-finite never overlap anything, so they are left out.
template <typename R, int N>
void Gather(const R (&pool)[N], Targets<N>* targets) {
    targets->count = 0;
    for (int i = 0; i < N; ++i) {
        const R& r = pool[i];
        if (r.active == 0 || !std::isfinite(r.x)) {
            continue;
        }
        int k = targets->count++;
        while (k > 0 && targets->entries[k - 1].x > r.x) {
            targets->entries[k] = targets->entries[k - 1];
            --k;
        }
        targets->entries[k] = typename Targets<N>::Entry{r.x, r.y, r.hitW, r.hitH, i};
        targets->widest = (targets->count == 1 || r.hitW > targets->widest) ? r.hitW : targets->widest;
    }
}

// The lowest slot among the targets r overlaps, or -1. r.x - x only falls
// as x grows, and no target reaches farther than the widest, so the ones
// that can overlap r lie in one run of the sorted entries.
template <typename R, int N>
int FirstOverlap(const R& r, const Targets<N>& targets) {
    if (targets.count == 0 || !std::isfinite(r.x)) {
        return -1;
    }
    const double reach = (r.hitW + targets.widest) / 2;
    const auto* begin = targets.entries;
    const auto* end = targets.entries + targets.count;
    const auto* from = std::partition_point(begin, end, [&](const auto& e) { return r.x - e.x > reach; });
    const auto* to = std::partition_point(from, end, [&](const auto& e) { return r.x - e.x >= -reach; });
    int first = -1;
    for (const auto* e = from; e != to; ++e) {
        if ((first < 0 || e->slot < first) && Overlap(r, *e)) {
            first = e->slot;
        }
    }
    return first;
}

// The widest hit size in a pool, live or not: no live record of it can
// overlap r farther off in x than half of r's width and this together.
template <typename R, int N>
std::int32_t Widest(const R (&pool)[N]) {
    std::int32_t widest = pool[0].hitW;
    for (const R& r : pool) {
        widest = std::max(widest, r.hitW);
    }
    return widest;
}

Enemy* FirstEnemyHit(const PlayerShot& shot, Enemy (&enemies)[kEnemyPoolSize], std::int32_t widest) {
    const double reach = static_cast<double>((std::int64_t{shot.hitW} + widest) / 2);
    for (Enemy& enemy : enemies) {
        if (enemy.active != 0 && std::fabs(shot.x - enemy.x) <= reach && Overlap(shot, enemy)) {
            return &enemy;
        }
    }
    return nullptr;
}

// Each shot hits the first enemy it overlaps. A hit may spawn or resize
// enemies, so the widest is looked up again after it.
void ShotsOnEnemies(PlayerShot (&shots)[kPlayerShotPoolSize], Enemy (&enemies)[kEnemyPoolSize]) {
    std::int32_t widest = Widest(enemies);
    for (int i = 0; i < kPlayerShotPoolSize; ++i) {
        PlayerShot& shot = shots[i];
        if (shot.active == 0) {
            continue;
        }
        Enemy* enemy = FirstEnemyHit(shot, enemies, widest);
        if (enemy != nullptr) {
            enemy->TakeDamage(shot.damage);
            NoteMaybeFreed(SlotHints.enemies, static_cast<int>(enemy - enemies), enemy->active);
            shot.Hit(enemy->strength);
            NoteMaybeFreed(SlotHints.playerShots, i, shot.active);
            widest = Widest(enemies);
        }
    }
}

// Guards before the first one a bullet overlaps do nothing; from there on
// each guard is tested as the bullet now stands.
void GuardBullets(EnemyBullet (&bullets)[kEnemyBulletPoolSize], const Guard (&guards)[kGuardPoolSize],
                  StageStatus& status) {
    Targets<kGuardPoolSize> nearby;
    Gather(guards, &nearby);
    for (int b = 0; b < kEnemyBulletPoolSize; ++b) {
        EnemyBullet& bullet = bullets[b];
        if (bullet.active == 0) {
            continue;
        }
        const int first = FirstOverlap(bullet, nearby);
        if (first < 0) {
            continue;
        }
        for (int i = first; i < kGuardPoolSize; ++i) {
            if (bullet.active != 0 && guards[i].active != 0 && Overlap(bullet, guards[i])) {
                bullet.Erase();
                NoteMaybeFreed(SlotHints.enemyBullets, b, bullet.active);
                status.score += 50;
            }
        }
        Gather(guards, &nearby);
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
