#pragma once
// The stage's bookkeeping: the frame counter every timeline is keyed on, the
// time gauge that is both the player's time and life, the score and the
// flags and counters of the stage's end. Reached as CurrentStatus.
#include <cstdint>

// Slots of StageStatus::flags; each flag pairs with the counter of its slot.
enum StatusFlag : int {
    kFlagGameOver = 1,
    kFlagPaused = 2,
    kFlagCleared = 3,
    kFlagGaugeFrozen = 4,
};
// Slots of StageStatus::counters.
enum StatusCounter : int {
    kCounterGameOverFrames = 1,
    kCounterClearFrames = 3,
    kCounterFrozenSeconds = 4,
};

class StageStatus {
public:
    StageStatus();

    void Update();
    std::int32_t Frame() const { return frameCount; }
    double TimeLeft() const { return timeLeft; }
    std::int32_t StageNumber() const { return stageNumber; }

    std::int32_t stageNumber;
    std::int32_t frameCount;
    double timeLeft;
    std::int32_t score;
    std::int32_t displayedScore;
    std::int32_t flags[10];
    std::int32_t counters[10];
};
