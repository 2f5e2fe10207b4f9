/*
 * Gathers input for the screens and draws their quads one frame late. ReadScreenInput has to run
 * first in a frame, because the key tests and UpdateInputDelay look at what it polled. The caller
 * owns pad and inputDelay, so nothing is kept here between frames.
 */
#include "flow/scenes/screen_common.h"

void ReadScreenInput(PadState& pad) {
    PlatInput::Poll();
    // Without a joystick the copy is all zeros, so the keys alone work.
    PlatInput::ReadJoystick(0, &pad);
}

void UpdateInputDelay(const PadState& pad, std::int32_t& inputDelay) {
    // Arming needs a count of 0, so pressing accept later does not stop the count; a screen
    // demands a new release by setting it back to 0.
    if (ButtonReleased(pad, kButtonAccept) && inputDelay == 0 && !PlatInput::IsKeyDown(kKeyZ)) {
        inputDelay = 1;
    }
    if (inputDelay >= 1) {
        // The arming frame already ends at 2, so a threshold of 10 is met on the ninth frame.
        inputDelay += 1;
        if (inputDelay >= kInputDelayCap) {
            inputDelay = kInputDelayCap;
        }
    }
}

bool AcceptHeld(const PadState& pad) {
    return ButtonPressed(pad, kButtonAccept) || PlatInput::IsKeyDown(kKeyZ);
}

bool CancelHeld(const PadState& pad) {
    return ButtonPressed(pad, kButtonCancel) || PlatInput::IsKeyDown(kKeyX);
}

bool FinishHeld(const PadState& pad) {
    return ButtonPressed(pad, kButtonFinish) || PlatInput::IsKeyDown(kKeyC);
}

namespace {

void RenderPrevious(PlatHandle sprite) {
    Plat3D::BeginScene();
    PlatSprite::Render(sprite);
    Plat3D::EndScene();
    PlatSprite::ClearQueue(sprite);
}

}  // namespace

void DrawLate(PlatHandle sprite, const PlatRect& dst, const PlatRect& src, std::uint32_t colour) {
    RenderPrevious(sprite);
    PlatSprite::QueueQuad(sprite, dst, kScreenDepth, src, colour, 1);
    PlatSprite::FlushQueue(sprite);
}

void DrawLateRotated(PlatHandle sprite, const PlatRect& dst, const PlatRect& src, std::uint32_t colour) {
    RenderPrevious(sprite);
    PlatSprite::QueueQuadRotated(sprite, dst, kScreenDepth, src, colour, 0, 1);
    PlatSprite::FlushQueue(sprite);
}
