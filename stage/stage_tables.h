#pragma once
// The global pointer tables through which every spawner, record and
// timeline reaches the pools of the newest stage object. The StageScene
// constructor fills them; a replaced stage object is never reached again.
#include <cstdint>

constexpr int kEnemyPoolSize = 101;
constexpr int kEnemyBulletPoolSize = 301;
constexpr int kPlayerShotPoolSize = 101;
constexpr int kGuardPoolSize = 21;
constexpr int kActorPoolSize = 201;
constexpr int kItemPoolSize = 101;

class Enemy;
class EnemyBullet;
class PlayerShot;
class Guard;
class Actor;
class Item;
class StageStatus;
class DialogueBox;

extern Enemy* EnemyTable[kEnemyPoolSize];
extern EnemyBullet* EnemyBulletTable[kEnemyBulletPoolSize];
extern PlayerShot* PlayerShotTable[kPlayerShotPoolSize];
extern Guard* GuardTable[kGuardPoolSize];
extern Actor* ActorTable[kActorPoolSize];
extern Item* ItemTable[kItemPoolSize];
extern StageStatus* CurrentStatus;
extern DialogueBox* CurrentDialogue;

// Input levels polled at the end of each stage frame, read by the player in
// the next: 1 while held, else 0.
enum InputIndex : int {
    kInputC = 0,
    kInputV = 1,
    kInputShot = 2,
    kInputBomb = 3,
    kInputDown = 4,
    kInputRight = 5,
    kInputLeft = 6,
    kInputUp = 7,
};
extern std::uint32_t InputFlags[8];

// The empty members on which the stage calls the spawners; they hold nothing.
struct RecordBase {
    RecordBase() {}
};
struct EmptyPart {
    EmptyPart() {}
};
