#pragma once
// Scene 3, after a cleared stage: the ending picture with two pictures
// multiplied onto it and two sheet animations, over looping music. Accept
// leaves for the name entry.
#include <cstdint>

#include "common/pad_state.h"
#include "flow/scenes/screen_common.h"
#include "platform/platform.h"
#include "stage/actor.h"
#include "stage/stage_tables.h"

class EndingScene {
public:
    EndingScene();
    ~EndingScene();
    EndingScene(const EndingScene&) = delete;
    EndingScene& operator=(const EndingScene&) = delete;

    // 2 to stay, 3 to leave for the game-over screen.
    std::int32_t Step();

    PadState pad{};
    // Cell A lives in the source corner of actor 1, cell B in that of actor 2.
    Actor actors[kScreenActorCount];
    RecordBase empty;
    std::int32_t inputDelay = 0;
    std::int32_t frameCount = 0;
    PlatHandle bgm;
    PlatHandle endingTexture;
    PlatHandle endingSprite;
    PlatHandle cellTexture;
    PlatHandle cellSprite;
    PlatHandle overlayTexture;
    PlatHandle overlaySprite;

private:
    void AdvanceCells();
};
