#pragma once
#include <cstdint>

// Placeholder until the scene is built: it stays on its screen.
class TitleCgScene {
public:
    TitleCgScene() = default;
    ~TitleCgScene() = default;
    std::int32_t Step() { return 0; }
};
