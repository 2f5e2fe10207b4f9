#pragma once
// The frame-number scripts of the stage: the enemy waves and the events.
// Neither holds data; they reach the pools through the spawners.
#include <cstdint>

#include "stage/stage_tables.h"

class EnemyTimeline {
public:
    void Run(std::int32_t frame, std::int32_t stage);
    void Stage1(std::int32_t frame);
    void Stage2(std::int32_t frame);
};

// The stage-start pictures and the falling streaks.
class EventTimeline : public RecordBase {
public:
    void Run(std::int32_t frame, std::int32_t stage);
    void Stage1(std::int32_t frame);
    void Nothing(std::int32_t frame);
};
