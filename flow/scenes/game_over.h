#pragma once
#include <cstdint>

// Placeholder until the scene is built: it stays on its screen.
class GameOverScene {
public:
    GameOverScene() = default;
    ~GameOverScene() = default;
    std::int32_t Step() { return 0; }
};
