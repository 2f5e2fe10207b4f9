#pragma once
#include <cstdint>

// Placeholder until the scene is built: it stays on its screen.
class TitleScene {
public:
    TitleScene() = default;
    ~TitleScene() = default;
    std::int32_t Step() { return 0; }
};
