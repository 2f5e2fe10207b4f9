#pragma once
#include <cstdint>

// Placeholder until the scene is built: it stays on its screen.
class StageScene {
public:
    StageScene() = default;
    ~StageScene() = default;
    std::int32_t Step() { return 0; }
};
