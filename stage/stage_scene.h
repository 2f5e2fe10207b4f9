#pragma once
// The in-game stage: one object that holds every record of play in fixed
// pools, loads the stage's pictures and runs one frame per Step.
#include <cstdint>

#include "common/pad_state.h"
#include "platform/platform.h"
#include "stage/actor.h"
#include "stage/dialogue.h"
#include "stage/enemy.h"
#include "stage/enemy_bullet.h"
#include "stage/guard.h"
#include "stage/item.h"
#include "stage/music.h"
#include "stage/player.h"
#include "stage/player_shot.h"
#include "stage/stage_status.h"
#include "stage/stage_tables.h"
#include "stage/timelines.h"

// The stage's pictures in load order; a picture file loaded several times
// has a row (and a release) for each load.
enum StagePictureId : int {
    kPicStageTitle1,
    kPicStageTitle2,
    kPicStageTitle3,
    kPicGauge,
    kPicDefault,
    kPicFrame,
    kPicFade,
    kPicBullet,
    kPicEnemy1,  // enemy kinds 1 to 15 follow in order
    kPicBoss101 = kPicEnemy1 + 15,  // boss kinds 101 to 105 follow in order
    kPicExplosion = kPicBoss101 + 5,
    kPicParticle,
    kPicCircle,
    kPicItem,
    kPicPlayer1,  // characters 1 to 3
    kPicGuard1 = kPicPlayer1 + 3,  // guard kinds 1 to 4
    kPicDialogueWindow = kPicGuard1 + 4,
    kPicRing,
    kStagePictureCount,
};

struct StagePicture {
    PlatHandle texture;
    PlatHandle sprite;
};

class StageScene {
public:
    StageScene();
    ~StageScene();
    StageScene(const StageScene&) = delete;
    StageScene& operator=(const StageScene&) = delete;

    // One frame: 0 running, 1 game over finished, 3 stage cleared.
    std::int32_t Step();

    void UpdateObjects();
    void PollInput();
    void ResolveCollisions();
    void Draw();
    void DrawHud();
    void UpdateMusic();

    PlatHandle SpriteOf(int picture) const { return pictures[picture].sprite; }

    // The object's layout, in its fixed order.
    MusicTimeline music;
    Enemy enemies[kEnemyPoolSize];
    StageStatus status;
    StageStatus* statusPtr;
    Player player;
    EnemyTimeline enemyTimeline;
    EmptyPart spare1;
    Enemy* enemyTable[kEnemyPoolSize];
    EnemyBullet enemyBullets[kEnemyBulletPoolSize];
    EnemyBullet* enemyBulletTable[kEnemyBulletPoolSize];
    PlayerShot playerShots[kPlayerShotPoolSize];
    PlayerShot* playerShotTable[kPlayerShotPoolSize];
    Player* playerPtr;
    EmptyPart guardSpawner;
    Guard guards[kGuardPoolSize];
    Guard* guardTable[kGuardPoolSize];
    Actor actors[kActorPoolSize];
    Actor* actorTable[kActorPoolSize];
    EventTimeline eventTimeline;
    Item items[kItemPoolSize];
    Item* itemTable[kItemPoolSize];
    EmptyPart spare2;
    DialogueBox dialogue;
    DialogueBox* dialoguePtr;
    EmptyPart spare3;
    PadState pad;
    std::int32_t loopI;
    std::int32_t loopJ;
    std::int32_t screenWidth;
    std::int32_t screenHeight;
    PlatHandle musicStreams[kMusicStreamCount];
    PlatHandle currentMusic;
    StagePicture pictures[kStagePictureCount];
    PlatHandle dialogueFontSprite;
    PlatHandle dialogueFont;

private:
    void LoadPictures();
    void LinkPools();
    void StartMusic(int stream, const char* file);
};
