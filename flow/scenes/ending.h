#pragma once
#include <cstdint>

// Placeholder until the scene is built: it stays on its screen.
class EndingScene {
public:
    EndingScene() = default;
    ~EndingScene() = default;
    std::int32_t Step() { return 0; }
};
