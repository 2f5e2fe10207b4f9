#include "flow/scenes/ending.h"

namespace {

constexpr std::int32_t kCell = 128;
constexpr std::int32_t kSheetWidth = 512;

void LoadPicture(const char* file, std::uint32_t key, PlatHandle& texture, PlatHandle& sprite) {
    sprite = PlatSprite::Create(8, 1, 0);
    texture = PlatTexture::CreateFromFile(file, 1, key);
    PlatSprite::SetTexture(sprite, 0, texture);
}

// One cell to the right, wrapping to the next row and from rowEnd back to
// rowStart.
void NextCell(Actor& cell, std::int32_t rowStart, std::int32_t rowEnd) {
    cell.srcX += kCell;
    if (cell.srcX >= kSheetWidth) {
        cell.srcX = 0;
        cell.srcY += kCell;
    }
    if (cell.srcY >= rowEnd) {
        cell.srcY = rowStart;
    }
}

}  // namespace

EndingScene::EndingScene() {
    bgm = PlatSound::CreateOggVorbisStreamFromFile("ogg\\sr.ogg");
    LoadPicture("tex\\ending.bmp", 0, endingTexture, endingSprite);
    LoadPicture("tex\\wo.bmp", 0, cellTexture, cellSprite);
    // The stage loads this file first with the black key, and the platform
    // keeps the first load of a file, so the overlay shows black-keyed.
    LoadPicture("tex\\SSS2.bmp", 0xFFFFFFFFu, overlayTexture, overlaySprite);
}

EndingScene::~EndingScene() {
    // Releasing the stream ends the music as the ending is left.
    PlatSound::Release(bgm);
    PlatTexture::Release(endingTexture);
    PlatSprite::Release(endingSprite);
    PlatTexture::Release(cellTexture);
    PlatSprite::Release(cellSprite);
    PlatTexture::Release(overlayTexture);
    PlatSprite::Release(overlaySprite);
}

// Cell A runs rows 0 and 128 one cell per 10 frames, cell B rows 256 and
// 384 one cell per 5.
void EndingScene::AdvanceCells() {
    frameCount += 1;
    if (frameCount % 10 == 0) {
        NextCell(actors[1], 0, 256);
    }
    if (frameCount % 5 == 0) {
        NextCell(actors[2], 256, 512);
    }
}

std::int32_t EndingScene::Step() {
    if (!PlatSound::IsPlaying(bgm)) {
        PlatSound::PlayLooped(bgm);
    }
    if (frameCount != 0) {
        AdvanceCells();
    }
    if (frameCount == 0) {
        actors[1].srcX = 0;
        actors[1].srcY = 0;
        actors[2].srcX = 0;
        actors[2].srcY = 256;
        frameCount = 1;
    }

    // Drawn in the blend state the stage left: alpha blending on, mode 1.
    DrawLate(endingSprite, {0, 0, 800, 600}, {0, 0, 800, 600}, kOpaqueWhite);
    Plat3D::SetBlendMode(3);
    DrawLate(overlaySprite, {370, 200, 256, 256}, {0, 0, 256, 256}, kOpaqueWhite);
    DrawLate(overlaySprite, {138, 200, 256, 256}, {0, 0, 256, 256}, kOpaqueWhite);
    Plat3D::SetBlendMode(1);
    const Actor& a = actors[1];
    const Actor& b = actors[2];
    DrawLate(cellSprite, {436, 236, 128, 128},
             {static_cast<float>(a.srcX), static_cast<float>(a.srcY - 2), 128, 128}, kOpaqueWhite);
    DrawLate(cellSprite, {204, 254, 128, 128},
             {static_cast<float>(b.srcX), static_cast<float>(b.srcY), 128, 128}, kOpaqueWhite);

    ReadScreenInput(pad);
    UpdateInputDelay(pad, inputDelay);
    if (inputDelay >= kEndingInputThreshold && AcceptHeld(pad)) {
        return 3;
    }
    return 2;
}
