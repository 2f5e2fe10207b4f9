#pragma once
// The stage's music script: frame numbers turn into request codes and a
// volume, which StageScene::UpdateMusic carries out.
#include <cstdint>

constexpr int kMusicStreamCount = 12;

class MusicTimeline {
public:
    MusicTimeline();

    void Run(std::int32_t frame, std::int32_t stage);
    void Stage1(std::int32_t frame);
    void Silent() {}

    std::int32_t requestCode;
    float volume;
};
