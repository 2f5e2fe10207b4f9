// Keyboard by DirectInput key codes, joystick 0 as a raw SDL joystick, and
// the scripted keys of the test hook.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/core/device.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/sdl_internal.h"

namespace {

struct KeyPair {
    int directInput;
    SDL_Scancode scancode;
};

// DirectInput codes are the PC keyboard's set-1 scan codes, extended keys
// with 0x80 added; SDL's scancodes are USB usages, so every key needs a row.
constexpr KeyPair kKeys[] = {
    {1, SDL_SCANCODE_ESCAPE},     {2, SDL_SCANCODE_1},          {3, SDL_SCANCODE_2},
    {4, SDL_SCANCODE_3},          {5, SDL_SCANCODE_4},          {6, SDL_SCANCODE_5},
    {7, SDL_SCANCODE_6},          {8, SDL_SCANCODE_7},          {9, SDL_SCANCODE_8},
    {10, SDL_SCANCODE_9},         {11, SDL_SCANCODE_0},         {12, SDL_SCANCODE_MINUS},
    {13, SDL_SCANCODE_EQUALS},    {14, SDL_SCANCODE_BACKSPACE}, {15, SDL_SCANCODE_TAB},
    {16, SDL_SCANCODE_Q},         {17, SDL_SCANCODE_W},         {18, SDL_SCANCODE_E},
    {19, SDL_SCANCODE_R},         {20, SDL_SCANCODE_T},         {21, SDL_SCANCODE_Y},
    {22, SDL_SCANCODE_U},         {23, SDL_SCANCODE_I},         {24, SDL_SCANCODE_O},
    {25, SDL_SCANCODE_P},         {26, SDL_SCANCODE_LEFTBRACKET}, {27, SDL_SCANCODE_RIGHTBRACKET},
    {28, SDL_SCANCODE_RETURN},    {29, SDL_SCANCODE_LCTRL},     {30, SDL_SCANCODE_A},
    {31, SDL_SCANCODE_S},         {32, SDL_SCANCODE_D},         {33, SDL_SCANCODE_F},
    {34, SDL_SCANCODE_G},         {35, SDL_SCANCODE_H},         {36, SDL_SCANCODE_J},
    {37, SDL_SCANCODE_K},         {38, SDL_SCANCODE_L},         {39, SDL_SCANCODE_SEMICOLON},
    {40, SDL_SCANCODE_APOSTROPHE}, {41, SDL_SCANCODE_GRAVE},    {42, SDL_SCANCODE_LSHIFT},
    {43, SDL_SCANCODE_BACKSLASH}, {44, SDL_SCANCODE_Z},         {45, SDL_SCANCODE_X},
    {46, SDL_SCANCODE_C},         {47, SDL_SCANCODE_V},         {48, SDL_SCANCODE_B},
    {49, SDL_SCANCODE_N},         {50, SDL_SCANCODE_M},         {51, SDL_SCANCODE_COMMA},
    {52, SDL_SCANCODE_PERIOD},    {53, SDL_SCANCODE_SLASH},     {54, SDL_SCANCODE_RSHIFT},
    {55, SDL_SCANCODE_KP_MULTIPLY}, {56, SDL_SCANCODE_LALT},    {57, SDL_SCANCODE_SPACE},
    {58, SDL_SCANCODE_CAPSLOCK},  {59, SDL_SCANCODE_F1},        {60, SDL_SCANCODE_F2},
    {61, SDL_SCANCODE_F3},        {62, SDL_SCANCODE_F4},        {63, SDL_SCANCODE_F5},
    {64, SDL_SCANCODE_F6},        {65, SDL_SCANCODE_F7},        {66, SDL_SCANCODE_F8},
    {67, SDL_SCANCODE_F9},        {68, SDL_SCANCODE_F10},       {69, SDL_SCANCODE_NUMLOCKCLEAR},
    {70, SDL_SCANCODE_SCROLLLOCK}, {71, SDL_SCANCODE_KP_7},     {72, SDL_SCANCODE_KP_8},
    {73, SDL_SCANCODE_KP_9},      {74, SDL_SCANCODE_KP_MINUS},  {75, SDL_SCANCODE_KP_4},
    {76, SDL_SCANCODE_KP_5},      {77, SDL_SCANCODE_KP_6},      {78, SDL_SCANCODE_KP_PLUS},
    {79, SDL_SCANCODE_KP_1},      {80, SDL_SCANCODE_KP_2},      {81, SDL_SCANCODE_KP_3},
    {82, SDL_SCANCODE_KP_0},      {83, SDL_SCANCODE_KP_PERIOD}, {87, SDL_SCANCODE_F11},
    {88, SDL_SCANCODE_F12},       {156, SDL_SCANCODE_KP_ENTER}, {157, SDL_SCANCODE_RCTRL},
    {181, SDL_SCANCODE_KP_DIVIDE}, {183, SDL_SCANCODE_PRINTSCREEN}, {184, SDL_SCANCODE_RALT},
    {197, SDL_SCANCODE_PAUSE},    {199, SDL_SCANCODE_HOME},     {200, SDL_SCANCODE_UP},
    {201, SDL_SCANCODE_PAGEUP},   {203, SDL_SCANCODE_LEFT},     {205, SDL_SCANCODE_RIGHT},
    {207, SDL_SCANCODE_END},      {208, SDL_SCANCODE_DOWN},     {209, SDL_SCANCODE_PAGEDOWN},
    {210, SDL_SCANCODE_INSERT},   {211, SDL_SCANCODE_DELETE},   {219, SDL_SCANCODE_LGUI},
    {220, SDL_SCANCODE_RGUI},
};

struct ScriptLine {
    int frame;
    int key;
    bool down;
};

std::vector<ScriptLine> gScript;
std::size_t gScriptNext = 0;
bool gScripted[256] = {};

SDL_Joystick* gJoystick = nullptr;
// Joysticks attached at the last search; a search opens every device, so
// it runs again only when this changes or a plug event asks for it.
int gJoysticksSeen = -1;
SdlDevice::PollHook gPollHook = nullptr;

// What the game's pad needs: the stage moves on two axes (or a d-pad, see
// FoldHatIntoAxes) and shoots and bombs on two buttons. A keyboard's media
// keys or an accelerometer that shows up as a joystick must not take over
// and switch the keyboard off.
bool UsableAsPad(SDL_Joystick* joystick) {
    return (SDL_JoystickNumAxes(joystick) >= 2 || SDL_JoystickNumHats(joystick) >= 1) &&
           SDL_JoystickNumButtons(joystick) >= 2;
}

// Joystick 0 is the first attached joystick that can serve as the pad. It
// is kept while it stays attached; a joystick plugged in or out is picked
// up at the next read.
void OpenFirstJoystick() {
    if (gJoystick != nullptr && !SDL_JoystickGetAttached(gJoystick)) {
        SDL_JoystickClose(gJoystick);
        gJoystick = nullptr;
        // Another pad may have come in its place, leaving the count as it was.
        gJoysticksSeen = -1;
    }
    const int count = SDL_NumJoysticks();
    if (gJoystick != nullptr || count == gJoysticksSeen) {
        return;
    }
    gJoysticksSeen = count;
    for (int i = 0; i < count && gJoystick == nullptr; ++i) {
        SDL_Joystick* joystick = SDL_JoystickOpen(i);
        if (joystick != nullptr && UsableAsPad(joystick)) {
            gJoystick = joystick;
        } else if (joystick != nullptr) {
            SDL_JoystickClose(joystick);
        }
    }
}

// -32768..32767 to the -65535..65535 that the game's thresholds expect.
std::int32_t ScaleAxis(Sint16 value) {
    std::int32_t v = value;
    return v >= 0 ? v * 65535 / 32767 : v * 65535 / 32768;
}

std::uint32_t PovFromHat(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
    }
}

// Most pads on Linux report their d-pad as a hat, which the game never
// reads: it moves on the first two axes alone. A shooter is played on the
// d-pad as often as on the stick, so a pressed direction of the first hat
// counts as that axis pushed all the way, unless the stick is pushed past
// the game's third of its range itself.
void FoldHatIntoAxes(Uint8 hat, PadState* pad) {
    const auto fold = [](std::int32_t* axis, bool negative, bool positive) {
        if ((negative || positive) && *axis <= kPadAxisThreshold && *axis >= -kPadAxisThreshold) {
            *axis = positive ? 65535 : -65535;
        }
    };
    fold(&pad->x, (hat & SDL_HAT_LEFT) != 0, (hat & SDL_HAT_RIGHT) != 0);
    fold(&pad->y, (hat & SDL_HAT_UP) != 0, (hat & SDL_HAT_DOWN) != 0);
}

}  // namespace

namespace SdlDevice {

SDL_Scancode ScancodeForKey(int directInputCode) {
    for (const KeyPair& k : kKeys) {
        if (k.directInput == directInputCode) {
            return k.scancode;
        }
    }
    return SDL_SCANCODE_UNKNOWN;
}

std::uint32_t VirtualKeyFor(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<std::uint32_t>('A' + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<std::uint32_t>(key);
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<std::uint32_t>(0x70 + (key - SDLK_F1));
    }
    switch (key) {
    case SDLK_ESCAPE: return 27;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_SPACE: return 32;
    case SDLK_TAB: return 9;
    case SDLK_BACKSPACE: return 8;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 17;
    default: return 0;
    }
}

void SetPollHook(PollHook hook) {
    gPollHook = hook;
}

}  // namespace SdlDevice

namespace SdlInternal {

void StartInput() {
    std::memset(gScripted, 0, sizeof gScripted);
    gScriptNext = 0;
    gJoysticksSeen = -1;
    OpenFirstJoystick();
}

void StopInput() {
    if (gJoystick != nullptr) {
        SDL_JoystickClose(gJoystick);
        gJoystick = nullptr;
    }
    gScript.clear();
    gScriptNext = 0;
}

void JoystickAdded(int) {
    gJoysticksSeen = -1;
    OpenFirstJoystick();
}

void JoystickRemoved(SDL_JoystickID id) {
    if (gJoystick != nullptr && SDL_JoystickInstanceID(gJoystick) == id) {
        SDL_JoystickClose(gJoystick);
        gJoystick = nullptr;
    }
    gJoysticksSeen = -1;
    OpenFirstJoystick();
}

// Lines "frame key down|up", frames counted in presented frames.
void LoadKeyScript(const char* path) {
    gScript.clear();
    gScriptNext = 0;
    std::FILE* f = std::fopen(path, "r");
    if (f == nullptr) {
        Warn("cannot open the key script", path);
        return;
    }
    char line[128];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        int frame = 0;
        int key = 0;
        char state[8] = {};
        if (std::sscanf(line, "%d %d %7s", &frame, &key, state) == 3 && key > 0 && key < 256) {
            gScript.push_back(ScriptLine{frame, key, std::strcmp(state, "down") == 0});
        }
    }
    std::fclose(f);
    // Applied in frame order whatever the order of the lines; lines of one
    // frame keep the file's order, so the last of them wins.
    std::stable_sort(gScript.begin(), gScript.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.frame < b.frame; });
}

void AdvanceKeyScript(int frame) {
    while (gScriptNext < gScript.size() && gScript[gScriptNext].frame <= frame) {
        gScripted[gScript[gScriptNext].key] = gScript[gScriptNext].down;
        ++gScriptNext;
    }
}

bool ScriptedKeyDown(int directInputCode) {
    return directInputCode > 0 && directInputCode < 256 && gScripted[directInputCode];
}

}  // namespace SdlInternal

namespace Device {

void PollInput() {
    SDL_PumpEvents();
    if (gPollHook != nullptr) {
        gPollHook(SdlInternal::PresentedFrames());
    }
    SDL_JoystickUpdate();
    SdlInternal::AdvanceKeyScript(SdlInternal::PresentedFrames());
}

// A key is down when the test hook's script holds it or its own key is held.
void ReadKeys(bool keys[256]) {
    for (int code = 0; code < 256; ++code) {
        keys[code] = SdlInternal::ScriptedKeyDown(code);
    }
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (const KeyPair& k : kKeys) {
        keys[k.directInput] = keys[k.directInput] || (k.scancode < count && state[k.scancode] != 0);
    }
}

bool ReadJoystick(int index, PadState* pad) {
    std::memset(pad, 0, sizeof *pad);
    if (index != 0) {
        return false;
    }
    OpenFirstJoystick();
    if (gJoystick == nullptr) {
        return false;
    }
    std::int32_t* axes[] = {&pad->x, &pad->y, &pad->z, &pad->rx, &pad->ry, &pad->rz, &pad->slider[0], &pad->slider[1]};
    int axisCount = SDL_JoystickNumAxes(gJoystick);
    for (int i = 0; i < axisCount && i < 8; ++i) {
        *axes[i] = ScaleAxis(SDL_JoystickGetAxis(gJoystick, i));
    }
    const int hats = SDL_JoystickNumHats(gJoystick);
    for (int i = 0; i < 4; ++i) {
        pad->pov[i] = (i < hats) ? PovFromHat(SDL_JoystickGetHat(gJoystick, i)) : 0xFFFFFFFFu;
    }
    if (hats >= 1) {
        FoldHatIntoAxes(SDL_JoystickGetHat(gJoystick, 0), pad);
    }
    int buttons = SDL_JoystickNumButtons(gJoystick);
    for (int i = 0; i < buttons && i < 16; ++i) {
        pad->buttons[i] = SDL_JoystickGetButton(gJoystick, i) != 0 ? 1 : 0;
    }
    return true;
}

}  // namespace Device
