// Where the records of different families meet, once per frame, between
// the timelines and the update pass.
#include <cmath>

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
    for (PlayerShot& shot : playerShots) {
        if (shot.active == 0) {
            continue;
        }
        for (Enemy& enemy : enemies) {
            if (enemy.active != 0 && Overlap(shot, enemy)) {
                enemy.TakeDamage(shot.damage);
                shot.Hit(enemy.strength);
                break;
            }
        }
    }
    for (EnemyBullet& bullet : enemyBullets) {
        if (bullet.active != 0 && CanBeHit(player) && Overlap(bullet, player)) {
            player.TakeHit();
            bullet.Erase();
            status.timeLeft -= bullet.damage;
        }
    }
    for (Item& item : items) {
        if (item.active != 0 && player.active != 0 && Overlap(item, player)) {
            ApplyItem(player, status, item.kind);
            item.Collect();
        }
    }
    for (EnemyBullet& bullet : enemyBullets) {
        for (const Guard& guard : guards) {
            if (bullet.active != 0 && guard.active != 0 && Overlap(bullet, guard)) {
                bullet.Erase();
                status.score += 50;
            }
        }
    }
}
