#pragma once
#include <cstdint>

// Placeholder until the scene is built: it stays on its screen.
class CharacterSelectScene {
public:
    CharacterSelectScene() = default;
    ~CharacterSelectScene() = default;
    std::int32_t Step() { return 0; }
    std::int32_t Input() { return 0; }
};
