/*
 * Runs a scripted conversation in two text windows that fade in and out. StartDialogue loads the
 * script into CurrentDialogue, and each Update then moves it on by one step. A line that has fully
 * faded in is answered by its number: one window fades out, takes the next line and fades in
 * again, or the box closes. currentLine, the shown flag and the two windows' alphas carry the
 * state between updates.
 */
#include "stage/dialogue.h"

#include <cstring>

#include "stage/dialogue_script.h"

namespace {

constexpr std::int32_t kFullAlpha = 254;
constexpr std::int32_t kFadeStep = 6;

// The target must hold kDialogueLineBytes; a longer line is cut to leave room for the terminator.
void CopyLine(char* to, const char* line) {
    const std::size_t n = strnlen(line, kDialogueLineBytes - 1);
    std::memcpy(to, line, n);
    to[n] = '\0';
}

// How the box answers a line that has come fully in, by the line's number.
enum class LineAnswer { kNone, kFadeWindow1, kFadeWindow1AndClose, kFadeWindow2, kClose };

LineAnswer AnswerOf(std::int32_t line) {
    switch (line) {
        case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 9: case 10: case 12: case 15:
            return LineAnswer::kFadeWindow1;
        case 7: return LineAnswer::kFadeWindow1AndClose;
        case 11: case 13: case 14: return LineAnswer::kFadeWindow2;
        case 16: return LineAnswer::kClose;
        default: return LineAnswer::kNone;
    }
}

}  // namespace

DialogueBox::DialogueBox()
    : scriptLines{}, windowText{}, windows{}, windowX{}, windowY{}, active(0), dialogueId(0),
      currentLine(0), windowAlpha{} {}

void DialogueBox::LoadScript(double atX, double atY, std::int32_t, std::int32_t) {
    active = 1;
    currentLine = 0;
    dialogueId = kFinalBossDialogue;
    for (int i = 0; i < kDialogueWindowCount; ++i) {
        windows[i] = DialogueWindow{0, 0, 0};
        windowX[i] = 0.0;
        windowY[i] = 0.0;
        windowAlpha[i] = 0;
    }
    windowX[1] = atX;
    windowX[2] = atX;
    windows[1].visible = 1;
    windows[2].visible = 1;
    windowY[1] = atY;
    for (int i = 0; i < kDialogueLineCount; ++i) {
        CopyLine(scriptLines[i], kDialogueScript[i]);
    }
}

void DialogueBox::Update() {
    if (dialogueId == kFinalBossDialogue) {
        Advance();
    }
}

void DialogueBox::Advance() {
    if (currentLine == 0) {
        CopyLine(TextOf(1), scriptLines[1]);
        CopyLine(TextOf(2), scriptLines[0]);
        windows[1].fadingIn = 1;
        currentLine = 1;
    }
    if (LineShown() == 1) {
        switch (AnswerOf(currentLine)) {
            case LineAnswer::kFadeWindow1AndClose:
                active = 0;
                [[fallthrough]];
            case LineAnswer::kFadeWindow1:
                currentLine += 1;
                windows[1].fadingOut = 1;
                // Stays cleared until the next line has faded in, so a line is answered once.
                LineShown() = 0;
                break;
            case LineAnswer::kFadeWindow2:
                currentLine += 1;
                windows[2].fadingOut = 1;
                LineShown() = 0;
                break;
            case LineAnswer::kClose: active = 0; break;
            case LineAnswer::kNone: break;
        }
    }
    FadeIn(1);
    FadeOut(1);
    FadeIn(2);
    FadeOut(2);
}

void DialogueBox::FadeIn(int window) {
    DialogueWindow& w = windows[window];
    if (w.fadingIn == 1 && w.visible == 1) {
        windowAlpha[window] += kFadeStep;
        // Steps of 6 from 0 reach 252, then 258, which is set to 254: 43 updates in all.
        if (windowAlpha[window] >= 255) {
            windowAlpha[window] = kFullAlpha;
            w.fadingIn = 0;
            LineShown() = 1;
        }
    }
}

// The next line's text comes in only once the old one is fully faded out.
void DialogueBox::FadeOut(int window) {
    DialogueWindow& w = windows[window];
    if (w.fadingOut == 1 && w.visible == 1) {
        windowAlpha[window] -= kFadeStep;
        if (windowAlpha[window] <= 0) {
            windowAlpha[window] = 0;
            w.fadingOut = 0;
            // FadeIn has already run for this window in the current update, so the new text starts
            // to appear in the next one.
            w.fadingIn = 1;
            if (currentLine >= 0 && currentLine < kDialogueLineCount) {
                CopyLine(TextOf(window), scriptLines[currentLine]);
            }
        }
    }
}

// A request is dropped while a dialogue is active, without a current box, or for another id.
void StartDialogue(double x, double y, std::int32_t id, std::int32_t a, std::int32_t b) {
    if (CurrentDialogue != nullptr && CurrentDialogue->active == 0 && id == kFinalBossDialogue) {
        CurrentDialogue->LoadScript(x, y, a, b);
    }
}
