/*
 * Advances the stage's numbers once per frame: the displayed score, the time gauge, the frame
 * counter, then the end-of-stage counts for whichever flags are up.
 */
#include "stage/stage_status.h"

#include "common/globals.h"
#include "common/numeric.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

double StartingGauge(std::int32_t character, double current) {
    if (character == 3) {
        return 200.0;
    }
    if (character == 2) {
        return 600.0;
    }
    return current;
}

}  // namespace

StageStatus::StageStatus()
    : stageNumber(1), frameCount(0), timeLeft(300.0), score(0), displayedScore(0), flags{}, counters{} {}

void StageStatus::Update() {
    const std::int32_t f = frameCount;
    if (f == 0) {
        timeLeft = StartingGauge(SelectedCharacter, timeLeft);
    } else if (displayedScore + 1000 < score) {
        displayedScore += 100;
    }
    // Adds to the step of 100 above: with 1005 to go the display gains 110 in one frame, then 10 a
    // frame until at most 100 remain, then 1.
    if (displayedScore + 100 < score) {
        displayedScore += 10;
    } else if (displayedScore < score) {
        displayedScore += 1;
    }
    timeLeft -= kFrameSeconds;
    if (flags[kFlagGaugeFrozen] == 0) {
        counters[kCounterFrozenSeconds] = TruncToInt(timeLeft);
    } else if (flags[kFlagGaugeFrozen] == 1) {
        // Puts back the whole seconds stored before the freeze, which undoes this frame's
        // decrement and drops the fraction.
        timeLeft = counters[kCounterFrozenSeconds];
    }
    if (flags[kFlagPaused] == 0) {
        frameCount = f + 1;
    }
    LastScore = score;
    if (flags[kFlagGameOver] == 1) {
        counters[kCounterGameOverFrames] += 1;
    }
    if (flags[kFlagCleared] == 1) {
        counters[kCounterClearFrames] += 1;
    }
}
