#include "flow/scenes/title_transition.h"

#include "flow/scenes/screen_common.h"

// The screen has no music and only these four pictures. A stream of the title
// music that never starts, and two more full-screen fades whose alpha stays
// 0 (so the alpha test never lets a texel through), would change nothing
// seen or heard; they are left out rather than loaded on every visit.

namespace {

constexpr std::uint32_t kBlackKey = 0xFF000000u;

void LoadPicture(const char* file, std::uint32_t key, PlatHandle& texture, PlatHandle& sprite) {
    texture = PlatTexture::CreateFromFile(file, 1, key);
    sprite = PlatSprite::Create(8, 1, 0);
}

void RaiseAlpha(std::int32_t& alpha, std::int32_t step) {
    alpha += step;
    if (alpha > 255) {
        alpha = 255;
    }
}

}  // namespace

TitleCgScene::TitleCgScene() {
    LoadPicture("tex\\titlecg02.bmp", kBlackKey, picture1Texture, picture1Sprite);
    LoadPicture("tex\\titlecg03.bmp", kBlackKey, picture2Texture, picture2Sprite);
    LoadPicture("tex\\fade01.bmp", 0, firstFadeTexture, firstFadeSprite);
    LoadPicture("tex\\fade04.bmp", 0, lastFadeTexture, lastFadeSprite);
    PlatSprite::SetTexture(picture1Sprite, 0, picture1Texture);
    PlatSprite::SetTexture(picture2Sprite, 0, picture2Texture);
    PlatSprite::SetTexture(firstFadeSprite, 0, firstFadeTexture);
    PlatSprite::SetTexture(lastFadeSprite, 0, lastFadeTexture);
}

TitleCgScene::~TitleCgScene() {
    PlatTexture::Release(picture1Texture);
    PlatTexture::Release(picture2Texture);
    PlatTexture::Release(firstFadeTexture);
    PlatTexture::Release(lastFadeTexture);
    PlatSprite::Release(picture1Sprite);
    PlatSprite::Release(picture2Sprite);
    PlatSprite::Release(firstFadeSprite);
    PlatSprite::Release(lastFadeSprite);
}

std::int32_t TitleCgScene::Step() {
    ReadScreenInput(pad);
    UpdateInputDelay(pad, inputDelay);
    if (inputDelay >= kTitleCgInputThreshold && AcceptHeld(pad)) {
        return 2;  // skipped: this frame draws nothing
    }

    Plat3D::EnableAlphaBlend(1);
    Plat3D::SetBlendMode(1);

    // The first picture stays invisible until both have slid into place.
    if (slide == 0.0) {
        RaiseAlpha(picture1Alpha, 6);
    }
    DrawLate(picture1Sprite, {static_cast<float>(slide + 143), 335, 512, 32}, {0, 0, 512, 32},
             AlphaColour(picture1Alpha));

    RaiseAlpha(picture2Alpha, 4);
    slide += 2.0;
    if (slide >= 0) {
        slide = 0;
    }
    DrawLateRotated(picture2Sprite, {static_cast<float>(143 - slide), 280, 512, 64}, {0, 0, 512, 64},
                    AlphaColour(picture2Alpha));

    firstFadeAlpha -= 2;
    if (firstFadeAlpha <= 0) {
        firstFadeAlpha = 0;
    }
    DrawLateRotated(firstFadeSprite, {0, 0, 800, 600}, {0, 0, 800, 600}, AlphaColour(firstFadeAlpha));
    DrawLateRotated(lastFadeSprite, {0, 0, 800, 600}, {0, 0, 800, 600}, AlphaColour(lastFadeAlpha));

    if (firstFadeAlpha == 0) {
        lastFadeAlpha += 2;
    }
    if (lastFadeAlpha >= 255) {
        lastFadeAlpha = 255;
        return 2;
    }
    return 0;
}
