#pragma once
// The general sprite record: every stage effect (explosions, sparks, rings,
// afterimages, the game-over figure), the stage events (title, streaks,
// cut-ins) and the screens' pictures. The stage keeps a pool of 201; each
// screen embeds 21 of its own.
#include <cstdint>

#include "stage/stage_tables.h"

class Player;

// Actor kinds the stage spawns and draws by number.
enum ActorKind : std::int32_t {
    kActorRing = 1,
    kActorSpark = 2,
    kActorExplosion = 3,
    kActorTinySpark = 4,
    kActorShrinkingDot = 5,
    kActorStageFade = 6,
    kActorPlayerDot = 7,
    kActorHomingDot = 8,
    kActorSpinningFlash = 9,
    kActorAfterimage = 10,
    kActorGameOverFigure = 11,
    kActorTitlePart1 = 1011,
    kActorTitlePart2 = 1012,
    kActorTitlePart3 = 1013,
    kActorFallingStreak = 1021,
    kActorBlankStreak = 1022,
    kActorTitlePart4 = 1023,
    kActorCutIn = 1031,
    kActorCutInStreak = 1032,
    kActorCaption = 1033,
};

// Kinds below this number never take the pool's last eleven slots.
constexpr std::int32_t kActorReservedKind = 100;
constexpr int kActorReservedFirstSlot = 190;

// How an actor looks: its drawn size, the cell of its picture, its opacity.
struct ActorLook {
    std::int32_t drawW;
    std::int32_t drawH;
    std::int32_t srcX;
    std::int32_t srcY;
    std::int32_t srcW;
    std::int32_t srcH;
    std::int32_t alpha;
};

class Actor {
public:
    Actor();

    void CheckBounds();
    void UpdateStageKind(const Player& player);
    // The select screen's kinds 101 to 110 (defined with the menu kinds).
    void UpdateMenuKind();

    // Stage effect kinds 1 to 11.
    void InitEffect(double atX, double atY, std::int32_t newKind, std::int32_t arg1, std::int32_t arg2);
    void MotionStep();
    void SetLook(const ActorLook& look);

    // Stage event kinds 1011 to 1033.
    void InitTitlePart(double atX, double atY, std::int32_t newKind);
    void InitFalling(double atX, double atY, std::int32_t newKind);
    void InitCutIn(double atX, double atY);
    void InitCutInStreak(double code, double cutInSlot);
    void InitCaption(double atX, double atY);
    void UpdateTitlePart();
    void UpdateFalling();
    void UpdateCutIn();
    void UpdateCutInStreak();
    void UpdateCaption();

    // Menu kinds, called directly by the screens on their embedded actors
    // and through SpawnActor for kinds 101 to 110.
    void InitMenuOverlayIn(double atX, double atY, std::int32_t newVariant);
    void InitMenuOverlayOut(double atX, double atY, std::int32_t newVariant);
    void InitMenuFade(double atX, double atY, std::int32_t newVariant);
    void InitMenuBackdrop(double atX, double atY, std::int32_t newVariant);
    void InitMenuPanel(double atX, double atY, std::int32_t newVariant);
    void InitMenuPortrait(double atX, double atY, std::int32_t newVariant);
    void InitMenuBand(double atX, double atY, std::int32_t newVariant);
    void InitMenuNamePlate(double atX, double atY, std::int32_t newVariant);
    void InitMenuNameBanner(double atX, double atY, std::int32_t newVariant);
    void InitMenuFallingStrip(double atX, double atY, std::int32_t newVariant);

    // The record, in its fixed order. peers and slot are set by the stage
    // constructor only; screen actors leave them unset.
    Actor* peers[kActorPoolSize];
    std::int32_t variant;
    std::int32_t parent;
    std::int32_t slot;
    double x;
    double y;
    std::int32_t drawW;
    std::int32_t drawH;
    double vx;
    double vy;
    double ax;
    double ay;
    std::uint8_t active;
    std::int32_t timer;
    double spin;
    std::int32_t kind;
    std::int32_t srcH;
    std::int32_t srcW;
    std::int32_t srcX;
    std::int32_t srcY;
    std::int32_t alpha;
    std::int32_t settled;
    std::int32_t leaving;
    std::int32_t spin2;
    std::int32_t spin3;
};

// First free slot of ActorTable (kinds below 100 only slots 0 to 189), then
// the kind's initialiser; a full range or an unknown kind drops the request.
void SpawnActor(double x, double y, std::int32_t kind, std::int32_t arg1, std::int32_t arg2);
