/*
 * Queues the title and then the prompt, keeps the music going and reads input last, so the frame
 * that takes accept has still been drawn. The prompt must follow the title, as it blends onto it
 * at the same depth. blinkOff and frameCount carry the blink from one Step to the next.
 */
#include "flow/scenes/title.h"

#include "common/globals.h"

namespace {

constexpr int kBlinkPeriod = 60;
constexpr float kTitleVolume = 70.0f;
constexpr int kSoundStart = 1;

}  // namespace

TitleScene::TitleScene() {
    bgm = PlatSound::CreateOggVorbisStreamFromFile("ogg\\title.ogg");
    titleSprite = PlatSprite::Create(8, 1, 0);
    titleTexture = PlatTexture::CreateFromFile("tex\\title.bmp", 1, 0xFF000000u);
    PlatSprite::SetTexture(titleSprite, 0, titleTexture);
    promptSprite = PlatSprite::Create(8, 1, 0);
    promptTexture = PlatTexture::CreateFromFile("tex\\title_text.bmp", 0, 0);
    PlatSprite::SetTexture(promptSprite, 0, promptTexture);
}

TitleScene::~TitleScene() {
    PlatSound::Release(bgm);
    PlatTexture::Release(titleTexture);
    PlatSprite::Release(titleSprite);
    PlatTexture::Release(promptTexture);
    PlatSprite::Release(promptSprite);
}

std::int32_t TitleScene::Step() {
    // Set anew each frame, because a visible prompt leaves mode 3 behind.
    Plat3D::EnableAlphaBlend(1);
    Plat3D::SetBlendMode(1);
    DrawLate(titleSprite, {0, 0, 800, 600}, {0, 0, 800, 600}, kOpaqueWhite);

    // Frame 0 flips too, so the prompt is hidden for frames 0 to 59 and shown for 60 to 119.
    if (frameCount % kBlinkPeriod == 0) {
        blinkOff = blinkOff == 0 ? 1 : 0;
    }
    if (blinkOff == 0) {
        // Multiplied onto the title, so the prompt's white leaves it as is.
        Plat3D::SetBlendMode(3);
        DrawLate(promptSprite, {293, 300, 214, 28}, {0, 0, 214, 28}, kOpaqueWhite);
    }

    if (!PlatSound::IsPlaying(bgm)) {
        PlatSound::PlayLooped(bgm);
    }
    if (PlatSound::IsPlaying(bgm)) {
        PlatSound::SetVolume(bgm, kTitleVolume);
    }

    ReadScreenInput(pad);
    UpdateInputDelay(pad, inputDelay);
    if (inputDelay >= kTitleInputThreshold && AcceptHeld(pad)) {
        PlatSound::Stop(bgm);
        SoundRequest[kSoundStart] = 1;
        return 3;
    }
    frameCount += 1;
    return 2;
}
