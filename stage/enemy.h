#pragma once
// Every enemy on the field, boss or not: one record of the stage's pool of
// 101, reached through EnemyTable and through each record's own peers.
#include <cstdint>

#include "stage/stage_tables.h"

class Player;

// A kind's starting numbers, copied by the common initialisation.
struct EnemyStats {
    std::int32_t hp;
    std::int32_t scoreValue;  // ignored when keepsScore is set
    std::int32_t drawSize;    // drawn squares: drawW = drawH
    std::int32_t hitSize;     // hit boxes are squares too
    double vx;
    double vy;
    double ax;
    double ay;
    double spin;
    std::int32_t srcSize;  // source cell, srcW = srcH
    bool keepsScore;       // kind 15 keeps the scoreValue its slot held
};

class Enemy {
public:
    Enemy();

    // Frame entry points (collision pass, update pass).
    void Update(Player& player);
    void CheckAlive();
    void TakeDamage(std::int32_t damage);
    // Runs the initialiser of newKind on this slot; any other kind leaves it
    // untouched.
    void Initialise(std::int32_t newKind, double x0, double y0, std::int32_t arg,
                    std::int32_t parentSlot);

    // Shared steps that the kinds build on.
    void InitCommon(std::int32_t newKind, const EnemyStats& stats, double x0, double y0,
                    std::int32_t arg, std::int32_t parentSlot);
    void MotionStep();
    void MirroredStep();
    void VelocityStep();
    void TurnToward(double tx, double ty, double delta);
    void CellStep(std::int32_t every, std::int32_t cells);
    void CountDownFireTimer();
    void Fire(std::int32_t bulletKind, double angle, double angle2, double speed,
              std::int32_t variant, Player& player);
    void TrailActor(std::int32_t actorKind);

    // Ordinary kinds 1 to 15.
    void InitKind1(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind2(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind3(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind4(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind5(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind6(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind7(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind8(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind9(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind10(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind11(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind12(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind13(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind14(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind15(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void UpdateKind1(Player& player);
    void UpdateKind2(Player& player);
    void UpdateKind3(Player& player);
    void UpdateKind4(Player& player);
    void UpdateKind5(Player& player);
    void UpdateKind6(Player& player);
    void UpdateKind7(Player& player);
    void UpdateKind8(Player& player);
    void UpdateKind9(Player& player);
    void UpdateKind10(Player& player);
    void UpdateKind11(Player& player);
    void UpdateKind12(Player& player);
    void UpdateKind13(Player& player);
    void UpdateKind14(Player& player);
    void UpdateKind15(Player& player);
    void BurstKind13();

    // --- bosses ---
    void InitKind101(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind102(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind103(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind104(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void InitKind105(double x0, double y0, std::int32_t arg, std::int32_t parentSlot);
    void UpdateKind101(Player& player);
    void UpdateKind102(Player& player);
    void UpdateKind103(Player& player);
    void UpdateKind104(Player& player);
    void UpdateKind105(Player& player);
    // Steps of the bosses' updates.
    void SweepKind101();
    void ReleaseKind101();
    void BareStep();
    void BouncePhase(std::int32_t f);
    void HuntPhase(std::int32_t f, Player& player);
    void AimPhase();
    void FirePhase(std::int32_t f, Player& player);
    void SecondRingPhase(std::int32_t f, Player& player);
    void StartDeathSequence(std::int32_t f, Player& player);
    void DeathPhase(std::int32_t f);
    void Finale();
    void PlaceFirstRing();
    void PlaceSecondRing();
    Enemy& ParentRecord();
    void TurnAboutParent(double w, std::int32_t selfDestructSteps);
    // --- end bosses ---

    // The record, in its fixed order.
    Enemy* peers[kEnemyPoolSize];
    std::int32_t scoreValue;
    // The block of 20 working words that every initialiser clears; only
    // words 0, 1, 5, 6, 7 and 18 have a use.
    std::int32_t work;
    std::int32_t childCount;
    std::int32_t spareWords2to4[3];
    std::int32_t phase;
    std::int32_t phaseStart;
    std::int32_t phaseLength;
    std::int32_t spareWords8to17[10];
    std::int32_t explosionSteps;
    std::int32_t spareWord19;
    std::int32_t slot;
    std::int32_t parent;
    std::int32_t spawnArg;
    std::int32_t strength;
    double x;
    double y;
    std::int32_t drawW;
    std::int32_t drawH;
    std::int32_t hitW;
    std::int32_t hitH;
    double vx;
    double vy;
    double ax;
    double ay;
    std::uint8_t active;
    std::int32_t frame;
    std::int32_t fireTimer;
    std::int32_t hp;
    double heading;
    double spin;
    std::int32_t kind;
    std::int32_t srcH;
    std::int32_t srcW;
    std::int32_t srcX;
    std::int32_t srcY;
    std::int32_t alpha;

private:
    void ClearWorkWords();
    void Die();
    void FireChevron(Player& player);
    void StepKind6Cells();
};

// Takes the first free slot and runs the kind's initialiser; a full pool or an
// unknown kind drops the request.
void SpawnEnemy(double x, double y, std::int32_t kind, std::int32_t spawnArg, std::int32_t parent);
