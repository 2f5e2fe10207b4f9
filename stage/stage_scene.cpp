/*
 * Runs the in-game stage. Construction loads the pictures and publishes the pools, status and
 * dialogue through global pointers, so it has to come before any spawning. Each Step then advances
 * the status, lets the two timelines spawn for the new frame number, resolves collisions, updates
 * the objects, draws and polls input. The stage ends through flags and counters in the status:
 * Step raises a flag, the status update counts frames while it is up, and Step returns a nonzero
 * code once the count reaches its limit.
 */
#include "stage/stage_scene.h"

#include "stage/dialogue_script.h"
#include "stage/free_slots.h"

Enemy* EnemyTable[kEnemyPoolSize];
EnemyBullet* EnemyBulletTable[kEnemyBulletPoolSize];
PlayerShot* PlayerShotTable[kPlayerShotPoolSize];
Guard* GuardTable[kGuardPoolSize];
Actor* ActorTable[kActorPoolSize];
Item* ItemTable[kItemPoolSize];
StageStatus* CurrentStatus = nullptr;
DialogueBox* CurrentDialogue = nullptr;
std::uint32_t InputFlags[8];

namespace {

constexpr std::uint32_t kBlackKey = 0xFF000000u;

struct PictureFile {
    const char* file;
    int format;
    std::uint32_t colourKey;
};

// Load order of the stage's pictures; rows follow StagePictureId.
constexpr PictureFile kPictureFiles[kStagePictureCount] = {
    {"tex\\stagetitle1.bmp", 0, kBlackKey},
    {"tex\\stagetitle2.bmp", 1, kBlackKey},
    {"tex\\stagetitle3.bmp", 0, kBlackKey},
    {"tex\\gage.bmp", 0, kBlackKey},
    {"tex\\alfa.bmp", 0, kBlackKey},
    {"tex\\画面構成.bmp", 1, kBlackKey},
    {"tex\\fade04.bmp", 1, 0},
    {"tex\\bullet.bmp", 0, kBlackKey},
    {"tex2\\ms.bmp", 0, kBlackKey},
    {"tex2\\sun.bmp", 0, kBlackKey},
    {"tex2\\enemy0.bmp", 0, kBlackKey},
    {"tex2\\kame.bmp", 0, kBlackKey},
    {"tex2\\moon.bmp", 0, kBlackKey},
    {"tex2\\HELL.bmp", 0, kBlackKey},
    {"tex2\\HANI.bmp", 0, kBlackKey},
    {"tex2\\HANI.bmp", 0, kBlackKey},
    {"tex2\\HANI.bmp", 0, kBlackKey},
    {"tex2\\pan.bmp", 0, kBlackKey},
    {"tex2\\inv.bmp", 0, kBlackKey},
    {"tex2\\enemy6.bmp", 0, kBlackKey},
    {"tex2\\star.bmp", 0, kBlackKey},
    {"tex2\\sun.bmp", 0, kBlackKey},
    {"tex2\\moon.bmp", 0, kBlackKey},
    {"tex2\\BOSS1.bmp", 0, kBlackKey},
    {"tex2\\boss2.bmp", 0, kBlackKey},
    {"tex2\\enemy6.bmp", 0, kBlackKey},
    {"tex2\\HELL.bmp", 0, kBlackKey},
    {"tex2\\HELL.bmp", 0, kBlackKey},
    {"tex\\Bom01.bmp", 0, kBlackKey},
    {"tex\\Particle01.bmp", 0, kBlackKey},
    {"tex\\SSS2.bmp", 1, kBlackKey},
    {"tex\\item.bmp", 0, kBlackKey},
    {"tex2\\Mychar1.bmp", 0, kBlackKey},
    {"tex2\\Mychar2.bmp", 0, kBlackKey},
    {"tex2\\Mychar3.bmp", 0, kBlackKey},
    {"tex2\\Gchar1.bmp", 0, kBlackKey},
    {"tex2\\Gchar2.bmp", 0, kBlackKey},
    {"tex2\\Gchar3.bmp", 0, kBlackKey},
    {"tex2\\Gchar4.bmp", 0, kBlackKey},
    {"tex\\textback.bmp", 0, kBlackKey},
    {"tex\\Bom03.bmp", 0, kBlackKey},
};

struct KeyBinding {
    int input;
    int key;
};

constexpr KeyBinding kKeyBindings[] = {
    {kInputC, kKeyC},         {kInputV, kKeyV},         {kInputShot, kKeyZ},    {kInputBomb, kKeyX},
    {kInputDown, kKeyDown},   {kInputRight, kKeyRight}, {kInputLeft, kKeyLeft}, {kInputUp, kKeyUp},
};

// Each pair is an InputFlags index and a pad button index: {kInputC, 2} lets pad.buttons[2] drive
// InputFlags[0].
constexpr int kJoystickButtonOf[4][2] = {
    {kInputShot, 0},
    {kInputBomb, 1},
    {kInputC, 2},
    {kInputV, 3},
};

constexpr std::int32_t kPlayerEntryFrame = 60;
// Compared with the stage's frame counter, which stands still while the paused flag is set, so
// this is 130 seconds at 60 frames a second plus any time spent on a held boss.
constexpr std::int32_t kClearFrame = 7800;
constexpr std::int32_t kClosingFrames = 240;

// For each active slot in order: its calls, reported to the pool's hint.
template <typename Record, int N, typename Calls>
void UpdatePool(Record (&pool)[N], FreeSlotHint& hint, Calls calls) {
    for (Record& record : pool) {
        if (record.active != 0) {
            const SlotVisit visit(hint, static_cast<int>(&record - pool), record.active);
            calls(record);
        }
    }
}

}  // namespace

StageScene::StageScene()
    : statusPtr(nullptr),
      playerPtr(nullptr),
      dialoguePtr(nullptr),
      pad{},
      loopI(0),
      loopJ(0),
      screenWidth(800),
      screenHeight(600),
      currentMusic(kInvalidHandle),
      dialogueFontSprite(kInvalidHandle),
      dialogueFont(kInvalidHandle) {
    for (PlatHandle& stream : musicStreams) {
        stream = kInvalidHandle;
    }
    LoadPictures();
    playerPtr = &player;
    LinkPools();
    statusPtr = &status;
    CurrentStatus = &status;
    dialoguePtr = &dialogue;
    CurrentDialogue = &dialogue;
}

// Row i of the table fills pictures[i], so a StagePictureId indexes both: kPicEnemy1 is 8, and row
// 8, counting from 0, is ms.bmp. A new picture has to go into the enum and the table at the same
// position.
void StageScene::LoadPictures() {
    for (int i = 0; i < kStagePictureCount; ++i) {
        const PictureFile& f = kPictureFiles[i];
        pictures[i].texture = PlatTexture::CreateFromFile(f.file, f.format, f.colourKey);
        pictures[i].sprite = PlatSprite::Create(8, 1, 0);
        PlatSprite::SetTexture(pictures[i].sprite, 0, pictures[i].texture);
    }
    dialogueFont = PlatFont::Create("ＭＳ 明朝", 16, 0, 1);
    dialogueFontSprite = PlatFontSprite::Create(kDialogueGlyphs, 1, 1024, dialogueFont, 0, 1);
}

// Gives the member table and the global table of each pool the same addresses, which hold for the
// scene's lifetime because the pools are arrays inside it. Records other than guards also learn
// their own index.
void StageScene::LinkPools() {
    for (int i = 0; i < kEnemyPoolSize; ++i) {
        enemyTable[i] = EnemyTable[i] = &enemies[i];
        enemies[i].slot = i;
    }
    for (int i = 0; i < kEnemyBulletPoolSize; ++i) {
        enemyBulletTable[i] = EnemyBulletTable[i] = &enemyBullets[i];
        enemyBullets[i].slot = i;
    }
    for (int i = 0; i < kPlayerShotPoolSize; ++i) {
        playerShotTable[i] = PlayerShotTable[i] = &playerShots[i];
        playerShots[i].slot = i;
    }
    for (int i = 0; i < kItemPoolSize; ++i) {
        itemTable[i] = ItemTable[i] = &items[i];
        items[i].slot = i;
    }
    for (int i = 0; i < kActorPoolSize; ++i) {
        actorTable[i] = ActorTable[i] = &actors[i];
        actors[i].slot = i;
    }
    for (int i = 0; i < kGuardPoolSize; ++i) {
        guardTable[i] = GuardTable[i] = &guards[i];
    }
    // Peers are copied from enemyTable, so this has to follow the loop that fills it. Each enemy
    // gets the whole table, its own address included.
    for (Enemy& enemy : enemies) {
        for (int i = 0; i < kEnemyPoolSize; ++i) {
            enemy.peers[i] = enemyTable[i];
        }
    }
    for (Actor& actor : actors) {
        for (int i = 0; i < kActorPoolSize; ++i) {
            actor.peers[i] = actorTable[i];
        }
    }
}

StageScene::~StageScene() {
    for (PlatHandle stream : musicStreams) {
        PlatSound::Release(stream);
    }
    for (const StagePicture& picture : pictures) {
        PlatTexture::Release(picture.texture);
        PlatSprite::Release(picture.sprite);
    }
    PlatFontSprite::Release(dialogueFontSprite);
    PlatFont::Release(dialogueFont);
}

std::int32_t StageScene::Step() {
    const FrameSlotHints hints;
    // Runs before the timelines so that they see the advanced number: the first Step passes them
    // frame 1, not 0.
    status.Update();
    enemyTimeline.Run(status.Frame(), status.StageNumber());
    // The frame number is read afresh here. A boss row at 3600 has just moved the counter to 3601,
    // so the event script gets 3601 and spawns no streak, then or during the hold.
    eventTimeline.Run(status.Frame(), status.StageNumber());
    ResolveCollisions();
    UpdateObjects();
    // The status update may have reset the gauge to its frozen value; zeroing it keeps the
    // time-out test below true once the game is over.
    if (status.flags[kFlagGameOver] == 1) {
        status.timeLeft = 0.0;
    }
    Draw();
    UpdateMusic();
    PollInput();
    DrawHud();
    // Testing for equality keeps this from reviving a player deactivated at a later frame. The
    // objects have already been updated, so the craft gets its first update in the next Step.
    if (status.frameCount == kPlayerEntryFrame) {
        player.active = 1;
    }
    if (status.frameCount >= kClearFrame) {
        status.flags[kFlagCleared] = 1;
    }
    // Tested before the gauge, so a finished clear returns 3 even if time runs out on the same
    // frame. With the flag raised at frame 7800, the count reaches 240 at frame 8040 if nothing
    // holds the counter.
    if (status.counters[kCounterClearFrames] >= kClosingFrames) {
        return 3;
    }
    if (status.timeLeft <= 0.0) {
        PlatSound::Stop(currentMusic);
        status.flags[kFlagGameOver] = 1;
        player.active = 0;
        // The count is still 0 when the gauge first runs out, and the next status update raises it
        // to 1, so the figure is spawned once.
        if (status.counters[kCounterGameOverFrames] == 0) {
            SpawnActor(player.x, player.y, kActorGameOverFigure, 0, 0);
        }
    }
    return (status.counters[kCounterGameOverFrames] >= kClosingFrames) ? 1 : 0;
}

// Each slot's active byte is read once as the loop reaches it; the second
// call runs even when the first has just cleared it.
void StageScene::UpdateObjects() {
    UpdatePool(enemies, SlotHints.enemies, [this](Enemy& enemy) {
        enemy.CheckAlive();
        enemy.Update(player);
    });
    UpdatePool(enemyBullets, SlotHints.enemyBullets, [this](EnemyBullet& bullet) {
        bullet.CheckBounds();
        bullet.Update(player);
    });
    UpdatePool(items, SlotHints.items, [this](Item& item) {
        item.CheckBounds();
        item.Update(player);
    });
    UpdatePool(playerShots, SlotHints.playerShots, [this](PlayerShot& shot) {
        shot.CheckBounds();
        shot.Update(enemyTable, player);
    });
    // Guards reverse the order used for bullets, items and shots: Confine works on the position
    // Update has just left, not on the one from before it.
    UpdatePool(guards, SlotHints.guards, [this](Guard& guard) {
        guard.Update(player);
        guard.Confine();
    });
    UpdatePool(actors, SlotHints.actors, [this](Actor& actor) {
        actor.CheckBounds();
        actor.UpdateStageKind(player);
    });
    // The player goes last, so the pools above worked with its position from before this frame's
    // move. The second test skips the clamp if Update has cleared active.
    if (player.active == 1) {
        player.Update();
        if (player.active == 1) {
            player.ClampToField();
        }
    }
}

// An attached joystick replaces the keyboard; an axis must pass a third of
// its range.
void StageScene::PollInput() {
    PlatInput::Poll();
    for (std::uint32_t& flag : InputFlags) {
        flag = 0;
    }
    if (PlatInput::ReadJoystick(0, &pad)) {
        InputFlags[kInputRight] = (pad.x > kPadAxisThreshold) ? 1 : 0;
        InputFlags[kInputLeft] = (pad.x < -kPadAxisThreshold) ? 1 : 0;
        InputFlags[kInputDown] = (pad.y > kPadAxisThreshold) ? 1 : 0;
        InputFlags[kInputUp] = (pad.y < -kPadAxisThreshold) ? 1 : 0;
        for (const auto& button : kJoystickButtonOf) {
            InputFlags[button[0]] = (pad.buttons[button[1]] == 1) ? 1 : 0;
        }
        return;
    }
    // Keys are read independently, so unlike the stick they can set opposite directions in the
    // same frame.
    for (const KeyBinding& binding : kKeyBindings) {
        InputFlags[binding.input] = PlatInput::IsKeyDown(binding.key) ? 1 : 0;
    }
}
