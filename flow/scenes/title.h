#pragma once
// Scene 0: the title picture with its blinking start prompt over the title
// music; accept starts the game.
#include <cstdint>

#include "common/pad_state.h"
#include "flow/scenes/screen_common.h"
#include "platform/platform.h"
#include "stage/actor.h"
#include "stage/stage_tables.h"

class TitleScene {
public:
    TitleScene();
    ~TitleScene();
    TitleScene(const TitleScene&) = delete;
    TitleScene& operator=(const TitleScene&) = delete;

    // 2 to stay, 3 to start the game.
    std::int32_t Step();

    PadState pad{};
    Actor actors[kScreenActorCount];  // not used by the title
    RecordBase empty;
    std::int32_t inputDelay = 0;
    std::int32_t blinkOff = 0;
    std::int32_t frameCount = 0;
    PlatHandle bgm;
    PlatHandle titleTexture;
    PlatHandle titleSprite;
    PlatHandle promptTexture;
    PlatHandle promptSprite;
};
