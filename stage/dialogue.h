#pragma once
// The final boss's last words: a window that fades each line of its script
// in and out, with no input from the player. Reached as CurrentDialogue.
#include <cstdint>

#include "stage/stage_tables.h"

constexpr int kDialogueLineCount = 17;
constexpr int kDialogueLineBytes = 512;
constexpr int kDialogueWindowCount = 10;
constexpr std::int32_t kFinalBossDialogue = 11;

struct DialogueWindow {
    std::int32_t visible;
    std::int32_t fadingIn;  // slot 0's doubles as the box's lineShown
    std::int32_t fadingOut;
};

class DialogueBox {
public:
    DialogueBox();

    void LoadScript(double atX, double atY, std::int32_t a, std::int32_t b);
    void Update();
    void Advance();

    // Text of window 1 or 2.
    char* TextOf(int window) { return windowText[window - 1]; }
    std::int32_t& LineShown() { return windows[0].fadingIn; }

    RecordBase base;
    char scriptLines[kDialogueLineCount][kDialogueLineBytes];
    char windowText[2][kDialogueLineBytes];
    DialogueWindow windows[kDialogueWindowCount];
    double windowX[kDialogueWindowCount];
    double windowY[kDialogueWindowCount];
    std::uint8_t active;
    std::int32_t dialogueId;
    std::int32_t currentLine;
    std::int32_t windowAlpha[kDialogueWindowCount];

private:
    void FadeIn(int window);
    void FadeOut(int window);
};

// Opens the box with script id 11 unless it is already running; a and b are
// handed on and never read.
void StartDialogue(double x, double y, std::int32_t id, std::int32_t a, std::int32_t b);
