#pragma once
// Scene 1: two title pictures slide into place and fade in under a
// full-screen picture that clears, then the screen fades to a second
// full-screen picture and hands over to the character select. Accept skips.
#include <cstdint>

#include "common/pad_state.h"
#include "platform/platform.h"

class TitleCgScene {
public:
    TitleCgScene();
    ~TitleCgScene();
    TitleCgScene(const TitleCgScene&) = delete;
    TitleCgScene& operator=(const TitleCgScene&) = delete;

    // 0 to stay, 2 to leave for the character select.
    std::int32_t Step();

    double slide = -50.0;
    PadState pad{};
    std::int32_t inputDelay = 0;
    std::int32_t picture1Alpha = 0;
    std::int32_t picture2Alpha = 0;
    std::int32_t firstFadeAlpha = 155;
    std::int32_t lastFadeAlpha = 0;
    PlatHandle picture1Texture;
    PlatHandle picture1Sprite;
    PlatHandle picture2Texture;
    PlatHandle picture2Sprite;
    PlatHandle firstFadeTexture;
    PlatHandle firstFadeSprite;
    PlatHandle lastFadeTexture;
    PlatHandle lastFadeSprite;
};
