#pragma once
// The key script of the real device's headless run (tests/sdl), kept here so
// that a record-device test plays the very same keys and checks where the
// run goes: the scenes at the pictures' frames, the craft's place and the
// frame the game-over screen starts. Frames count the passes of Main's
// loop from 1; the picture saved as shot N is the one drawn in pass N - 1.
#include <vector>

namespace E2eScript {

struct KeyEvent {
    int frame;  // the pass whose input poll first sees it
    int key;    // DirectInput code
    bool down;
};

// Character 3 (the shortest gauge) flies to the top of the field without
// shooting, where the first waves run into it, so the gauge is gone soon.
inline const std::vector<KeyEvent>& Keys() {
    static const std::vector<KeyEvent> keys = {
        {14, 44, true},   {15, 44, false},   // title: start
        {24, 44, true},   {25, 44, false},   // transition: skip
        {39, 203, true},  {40, 203, false},  // select: character 3
        {69, 44, true},   {70, 44, false},   // select: choose
        {99, 44, true},   {100, 44, false},  // select: confirm
        {204, 200, true}, {204, 203, true},  // stage step 61: up and left
        {212, 203, false},                   // 8 steps left
        {324, 200, false},                   // at the top of the field
    };
    return keys;
}

constexpr int kStageFirstFrame = 144;
constexpr int kGameOverFirstFrame = 1309;
constexpr int kLastFrame = kGameOverFirstFrame + 30;

// Passes whose pictures are checked (the shots are these plus one).
constexpr int kTitlePass = 10;
constexpr int kSelectPass = 60;
constexpr int kStagePass = 243;       // the craft on its way up, the opening fade gone
constexpr int kBusyStagePass = 600;   // enemies on the field
constexpr int kGameOverPass = kGameOverFirstFrame + 10;

// Where the record device's trace puts the craft's quad in kStagePass.
constexpr float kPlayerLeft = 476;
constexpr float kPlayerTop = 296;
constexpr float kPlayerSrcX = 0;  // its cell in "tex2\Mychar3.bmp", 64 x 96
constexpr float kPlayerSrcY = 0;

}  // namespace E2eScript
