// Keyboard codes, the virtual joystick, the scripted keys and the window's
// key-down messages.
#include <SDL.h>

#include "tests/sdl/sdl_fixture.h"

namespace {

struct KeyCase {
    int directInput;
    SDL_Scancode scancode;
};

TEST(SdlKeyTable, EveryKeyTheGameReads) {
    const KeyCase cases[] = {
        {kKeyEscape, SDL_SCANCODE_ESCAPE}, {kKeyZ, SDL_SCANCODE_Z},       {kKeyX, SDL_SCANCODE_X},
        {kKeyC, SDL_SCANCODE_C},           {kKeyV, SDL_SCANCODE_V},       {kKeyUp, SDL_SCANCODE_UP},
        {kKeyLeft, SDL_SCANCODE_LEFT},     {kKeyRight, SDL_SCANCODE_RIGHT}, {kKeyDown, SDL_SCANCODE_DOWN},
        {28, SDL_SCANCODE_RETURN},         {57, SDL_SCANCODE_SPACE},      {2, SDL_SCANCODE_1},
        {30, SDL_SCANCODE_A},              {156, SDL_SCANCODE_KP_ENTER},  {88, SDL_SCANCODE_F12},
    };
    for (const KeyCase& k : cases) {
        EXPECT_EQ(SdlDevice::ScancodeForKey(k.directInput), k.scancode) << "DirectInput " << k.directInput;
    }
    // SDL's own 44 is Space: the codes must not be passed through.
    EXPECT_NE(SdlDevice::ScancodeForKey(44), SDL_SCANCODE_SPACE);
    EXPECT_EQ(SdlDevice::ScancodeForKey(0), SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(SdlDevice::ScancodeForKey(255), SDL_SCANCODE_UNKNOWN);
}

TEST(SdlKeyTable, WindowsVirtualKeys) {
    EXPECT_EQ(SdlDevice::VirtualKeyFor(SDLK_ESCAPE), kVirtualKeyEscape);
    EXPECT_EQ(SdlDevice::VirtualKeyFor(SDLK_z), static_cast<std::uint32_t>('Z'));
    EXPECT_EQ(SdlDevice::VirtualKeyFor(SDLK_a), static_cast<std::uint32_t>('A'));
    EXPECT_EQ(SdlDevice::VirtualKeyFor(SDLK_5), static_cast<std::uint32_t>('5'));
    EXPECT_EQ(SdlDevice::VirtualKeyFor(SDLK_LEFT), 37u);
    EXPECT_EQ(SdlDevice::VirtualKeyFor(SDLK_UP), 38u);
    EXPECT_EQ(SdlDevice::VirtualKeyFor(SDLK_RIGHT), 39u);
    EXPECT_EQ(SdlDevice::VirtualKeyFor(SDLK_DOWN), 40u);
    EXPECT_EQ(SdlDevice::VirtualKeyFor(SDLK_RETURN), 13u);
}

class SdlInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sdltest::UseHeadlessDrivers();
        std::string folder = sdltest::EnterTempFolder("sdl_input");
        // Z from the second presented frame to the fourth, Escape at the
        // fifth, X down and up again within one frame; lines out of order.
        sdltest::WriteBytes("keys.txt", "4 1 down\n3 44 up\n2 45 down\n1 44 down\n2 45 up\n");
        setenv("STG_TEST_KEYS", (folder + "/keys.txt").c_str(), 1);
        started_ = sdltest::StartPlatform("input");
        unsetenv("STG_TEST_KEYS");
    }
    static void TearDownTestSuite() {
        sdltest::StopPlatform();
    }
    void SetUp() override {
        ASSERT_TRUE(started_);
    }
    static bool started_;
};

bool SdlInput::started_ = false;

TEST_F(SdlInput, NoJoystickGivesZerosAndFalse) {
    PadState pad;
    std::memset(&pad, 0x5A, sizeof pad);
    PlatInput::Poll();
    EXPECT_FALSE(PlatInput::ReadJoystick(0, &pad));
    const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(&pad);
    for (std::size_t i = 0; i < sizeof pad; ++i) {
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    }
}

TEST_F(SdlInput, VirtualJoystickAxesAndButtons) {
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 16, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joy = SDL_JoystickOpen(index);
    ASSERT_NE(joy, nullptr);

    struct AxisCase {
        Sint16 value;
        std::int32_t padValue;
        bool pushed;
    };
    const AxisCase cases[] = {
        {-32768, -65535, true}, {0, 0, false}, {32767, 65535, true},
        // The game's threshold, 21845 in pad units, lies between these.
        {10923, 21846, true},   {10922, 21844, false}, {-10923, -21845, false}, {-10924, -21847, true},
    };
    for (const AxisCase& c : cases) {
        SDL_JoystickSetVirtualAxis(joy, 0, c.value);
        SDL_JoystickSetVirtualAxis(joy, 1, c.value);
        PlatInput::Poll();
        PadState pad;
        ASSERT_TRUE(PlatInput::ReadJoystick(0, &pad));
        EXPECT_EQ(pad.x, c.padValue) << c.value;
        EXPECT_EQ(pad.y, c.padValue) << c.value;
        bool pushed = pad.x > kPadAxisThreshold || pad.x < -kPadAxisThreshold;
        EXPECT_EQ(pushed, c.pushed) << c.value;
    }

    SDL_JoystickSetVirtualButton(joy, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(joy, 2, SDL_PRESSED);
    PlatInput::Poll();
    PadState pad;
    ASSERT_TRUE(PlatInput::ReadJoystick(0, &pad));
    const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(&pad);
    EXPECT_EQ(bytes[120], 1);
    EXPECT_EQ(bytes[121], 0);
    EXPECT_EQ(bytes[122], 1);

    // Unplugged while running: back to zeros and false.
    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(index);
    PlatInput::Poll();
    EXPECT_FALSE(PlatInput::ReadJoystick(0, &pad));
    EXPECT_EQ(pad.x, 0);
    EXPECT_EQ(bytes[120], 0);

    // And plugged in again.
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 16, 0);
    ASSERT_GE(index, 0);
    PlatInput::Poll();
    EXPECT_TRUE(PlatInput::ReadJoystick(0, &pad));
    SDL_JoystickDetachVirtual(index);
}

// Joystick 0 is the first device that can serve as the pad (two axes, two
// buttons): a keyboard's media keys or a one-axis sensor attached before it
// are passed over, and without it there is no pad at all.
TEST_F(SdlInput, DevicesThatCannotServeAsThePadArePassedOver) {
    const int keysOnly = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 0, 8, 0);
    const int oneButton = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 3, 1, 0);
    ASSERT_GE(keysOnly, 0) << SDL_GetError();
    ASSERT_GE(oneButton, 0) << SDL_GetError();
    PadState pad;
    PlatInput::Poll();
    EXPECT_FALSE(PlatInput::ReadJoystick(0, &pad));
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 2, 0);
    ASSERT_GE(index, 0);
    SDL_Joystick* joy = SDL_JoystickOpen(index);
    SDL_JoystickSetVirtualButton(joy, 1, SDL_PRESSED);
    PlatInput::Poll();
    ASSERT_TRUE(PlatInput::ReadJoystick(0, &pad));
    EXPECT_EQ(pad.buttons[1], 1) << "the two-axis pad is read, not the devices before it";
    SDL_JoystickClose(joy);
    for (int device : {index, oneButton, keysOnly}) {
        SDL_JoystickDetachVirtual(device);
    }
    PlatInput::Poll();
    EXPECT_FALSE(PlatInput::ReadJoystick(0, &pad));
}

// A d-pad reported as a hat moves the craft as the stick does, unless the
// stick itself is pushed; the hat is still reported as the first POV.
TEST_F(SdlInput, TheFirstHatCountsAsTheStickWhereTheStickIsNotPushed) {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 2, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joy = SDL_JoystickOpen(index);
    ASSERT_NE(joy, nullptr);
    struct HatCase {
        Uint8 hat;
        Sint16 stickX, stickY;
        std::int32_t x, y;
        std::uint32_t pov;
    };
    const HatCase cases[] = {
        {SDL_HAT_CENTERED, 0, 0, 0, 0, 0xFFFFFFFFu},
        {SDL_HAT_RIGHT, 0, 0, 65535, 0, 9000},
        {SDL_HAT_LEFTUP, 0, 0, -65535, -65535, 31500},
        {SDL_HAT_DOWN, 0, 0, 0, 65535, 18000},
        // Inside the game's third of the range the stick does not count.
        {SDL_HAT_RIGHT, -10922, 0, 65535, 0, 9000},
        // Pushed past it, the stick wins on its own axis only.
        {SDL_HAT_RIGHTDOWN, -32768, 0, -65535, 65535, 13500},
        {SDL_HAT_CENTERED, 32767, -32768, 65535, -65535, 0xFFFFFFFFu},
    };
    for (const HatCase& c : cases) {
        SDL_JoystickSetVirtualHat(joy, 0, c.hat);
        SDL_JoystickSetVirtualAxis(joy, 0, c.stickX);
        SDL_JoystickSetVirtualAxis(joy, 1, c.stickY);
        PlatInput::Poll();
        PadState pad;
        ASSERT_TRUE(PlatInput::ReadJoystick(0, &pad));
        EXPECT_EQ(pad.x, c.x) << "hat " << int{c.hat} << ", stick " << c.stickX;
        EXPECT_EQ(pad.y, c.y) << "hat " << int{c.hat} << ", stick " << c.stickY;
        EXPECT_EQ(pad.pov[0], c.pov) << "hat " << int{c.hat};
    }
    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(index);

    // A pad with a d-pad and buttons but no stick serves as the pad, also
    // when it comes in the place of the one unplugged before any plug event
    // is handled.
    const int dpadOnly = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 4, 1);
    ASSERT_GE(dpadOnly, 0) << SDL_GetError();
    joy = SDL_JoystickOpen(dpadOnly);
    SDL_JoystickSetVirtualHat(joy, 0, SDL_HAT_UP);
    PlatInput::Poll();
    PadState pad;
    ASSERT_TRUE(PlatInput::ReadJoystick(0, &pad));
    EXPECT_EQ(pad.y, -65535);
    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(dpadOnly);
}

TEST_F(SdlInput, ScriptedKeysFollowPresentedFrames) {
    std::vector<bool> z;
    std::vector<bool> escape;
    for (int frame = 0; frame < 6; ++frame) {
        PlatInput::Poll();
        z.push_back(PlatInput::IsKeyDown(kKeyZ));
        escape.push_back(PlatInput::IsKeyDown(kKeyEscape));
        EXPECT_FALSE(PlatInput::IsKeyDown(kKeyX));
        Plat3D::Present(0);
    }
    EXPECT_EQ(z, (std::vector<bool>{false, true, true, false, false, false}));
    EXPECT_EQ(escape, (std::vector<bool>{false, false, false, false, true, true}));
}

// The keyboard is read in one pass over the key table at each poll. SDL
// offers no way to hold a key without a real keyboard, so the test writes
// SDL's own state array, which is what a key press updates.
TEST_F(SdlInput, HeldKeysAreReadByTheirScancodes) {
    int count = 0;
    Uint8* state = const_cast<Uint8*>(SDL_GetKeyboardState(&count));
    ASSERT_GT(count, SDL_SCANCODE_LEFT);
    state[SDL_SCANCODE_Z] = 1;
    state[SDL_SCANCODE_LEFT] = 1;
    PlatInput::Poll();
    EXPECT_TRUE(PlatInput::IsKeyDown(kKeyZ));
    EXPECT_TRUE(PlatInput::IsKeyDown(kKeyLeft));
    EXPECT_FALSE(PlatInput::IsKeyDown(kKeyX));
    EXPECT_FALSE(PlatInput::IsKeyDown(kKeyRight));
    state[SDL_SCANCODE_Z] = 0;
    state[SDL_SCANCODE_LEFT] = 0;
    PlatInput::Poll();
    EXPECT_FALSE(PlatInput::IsKeyDown(kKeyZ));
    EXPECT_FALSE(PlatInput::IsKeyDown(kKeyLeft));
}

TEST_F(SdlInput, KeyDownMessagesCarryVirtualKeys) {
    sdltest::gVirtualKeys.clear();
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_z, SDLK_LEFT}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.state = SDL_PRESSED;
        SDL_PushEvent(&e);
    }
    // Alt+Enter switches the screen mode and is not the game's.
    SDL_Event alt{};
    alt.type = SDL_KEYDOWN;
    alt.key.keysym.sym = SDLK_RETURN;
    alt.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&alt);
    EXPECT_TRUE(Plat::PumpMessages(0));
    EXPECT_EQ(sdltest::gVirtualKeys, (std::vector<std::uint32_t>{27, 'Z', 37}));
}

}  // namespace
